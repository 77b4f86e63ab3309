// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// File names as the system keeps them are bytes, mostly but not always UTF-8.
// The program holds them as QString without losing a byte: valid UTF-8 is
// decoded, and every byte of an invalid sequence becomes the lone low
// surrogate U+DC00 + byte (U+DC80..U+DCFF), which no valid UTF-8 can produce.
// Encoding turns those back into the very bytes, so a name read from a
// directory opens, saves and enters the file that carries it.
namespace NativeName {

inline constexpr char16_t FirstEscape = 0xDC80;
inline constexpr char16_t LastEscape = 0xDCFF;

// The name for the system calls. Escapes give back their bytes; everything
// else is UTF-8. A surrogate that is neither an escape nor half of a pair
// cannot be stored and becomes U+FFFD.
QByteArray encode(const QString& name);

// The name as the program holds it; encode(decode(bytes)) == bytes.
QString decode(QByteArrayView bytes);

// The text to show: each escaped byte as U+FFFD.
QString shown(const QString& name);

} // namespace NativeName
