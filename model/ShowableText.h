// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

// Whether a character of an untrusted text (a file name, a field of a file)
// can be shown as it is: not a control, format, surrogate, private-use or
// unassigned code point, nor a line or paragraph separator, any of which
// could break a line, turn the text around or hide what follows.
bool isShowable(char32_t character);

// The text with every character that cannot be shown replaced by a
// replacement mark (U+FFFD).
QString showableText(const QString& text);

// A text of the given code points.
QString textOfCodePoints(const QList<uint>& points);
