// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QCoreApplication;
class QTranslator;

// Qt's own texts in Polish like the rest of the program, whatever the
// system's language: the file dialogs of "Eksportuj…" and "Importuj…" with
// their replace question, the edit boxes' context menus, the standard
// buttons. They come with Qt (Debian: qt6-translations-l10n) as qtbase_pl.qm
// in its translations folder.
namespace QtTranslation {

inline constexpr char PolishFile[] = "qtbase_pl";

// Loads the Polish texts and installs them in app, which owns them then.
// Without the file (nullptr) Qt speaks English and nothing else changes.
QTranslator* installPolish(QCoreApplication& app);

} // namespace QtTranslation
