// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QFileDialog;

// Qt's own file dialog sizes its detail view's columns for English texts in
// its own font, without the margins around them: a size such as "1023,99
// KiB", a date with its time and the Polish headings ("Data modyfikacji")
// come out cut short, and so may the type of an entry ("Katalog"). fit()
// widens the size, type and date columns to the widest texts they show in
// the language and locale the dialog shows them in; the user may still
// resize them. A platform's own dialog is left as it is.
namespace FileDialogColumns {

void fit(QFileDialog& dialog);

} // namespace FileDialogColumns
