// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QFont>
#include <QString>

// Fonts and colours shared by the windows. "MS Sans Serif" rarely exists
// outside Windows; the style hint picks a sans-serif stand-in of the same
// pixel height.
namespace Look {

QFont sansSerif(int pixelHeight);

// The tallest letters the program shows: Polish capitals and small letters
// with their marks above and below.
inline const QString PolishSample = QStringLiteral("ĄĆĘŁŃÓŚŹŻ ąćęłńóśźż");

// How many pixels the marks above Polish capitals (the dot of "Ż") rise
// over the font's ascent; 0 when they stay within it. Text drawn in a box of
// the font's height loses them unless the box is this much taller.
int marksAboveAscent(const QFont& font);

// The sans-serif font nearest to preferredPixelHeight whose Polish letters
// stay whole in rows of rowHeight pixels: marks within its ascent, its
// line within the row.
QFont sansSerifForRows(int preferredPixelHeight, int rowHeight);

inline const QColor Aqua { 0, 255, 255 };
inline const QColor Yellow { 255, 255, 0 };
inline const QColor Red { 255, 0, 0 };
inline const QColor Lime { 0, 255, 0 };
inline const QColor Silver { 192, 192, 192 };
inline const QColor ActiveBorder { 180, 180, 180 }; // the classic system colour of an active window's border
inline const QColor InactiveCaption { 191, 205, 219 }; // the classic system colour of an inactive caption

} // namespace Look
