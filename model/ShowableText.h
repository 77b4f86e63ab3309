// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Whether a character of an untrusted text (a file name, a field of a file)
// can be shown as it is: not a control, format, surrogate, private-use or
// unassigned code point, nor a line or paragraph separator, any of which
// could break a line, turn the text around or hide what follows.
bool isShowable(char32_t character);

// The text as it can be shown: every character that isShowable() refuses
// (a lone surrogate among them) replaced by U+FFFD.
QString showable(const QString& text);
