// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <array>

// The program's icon as a desktop icon theme wants it: PNGs at the usual sizes
// and a scalable SVG, all drawn from the About window's 32 x 32 pixel grid
// (AppIcon), so the applications menu shows the same robot head.
namespace ThemeIcons {

inline constexpr std::array<int, 6> PngSizes { 16, 32, 48, 64, 128, 256 };

// The icon's name in the theme: the program's desktop id.
QString name();

// size x size pixels, ARGB32. Larger sizes are scaled by nearest neighbour,
// which keeps the hard pixel edges; 16 px takes the mean of each 2 x 2 block.
QImage png(int size);

// One <rect> per run of same-coloured pixels in a row of the 32 x 32 grid;
// transparent pixels draw nothing.
QByteArray svg();

// Where each file lies below an icon theme folder, e.g. "hicolor/48x48/apps/<name>.png".
QString pngPath(int size);
QString svgPath();

// Writes every file below `themeRoot` (the folder that holds "hicolor"),
// creating folders as needed. Returns an empty string, or what went wrong.
QString writeAll(const QString& themeRoot);

} // namespace ThemeIcons
