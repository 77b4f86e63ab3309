// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/shared/AppIcon.h"

#include <QPixmap>

namespace {

// A robot head, 32 x 32 in the 16 colours of the classic palette (ten of
// them used); "." is transparent.
const char* const RobotHead[] = { "32 32 10 1", ". c None", "# c #000000", "w c #FFFFFF", "l c #C0C0C0", "g c #808080",
    "a c #00FFFF", "r c #FF0000", "y c #FFFF00", "n c #000080", "L c #00FF00", "................................",
    "..............####..............", "..............#yy#..............", "..............#yy#..............",
    "..............####..............", "...............##...............", "...............##...............",
    "...............##...............", ".....######################.....", ".....#wwwwwwwwwwwwwwwwwwww#.....",
    ".....#wllllllllllllllllllg#.....", ".....#wllllllllllllllllllg#.....", "..####wll#####llll#####llg####..",
    "..#gg#wll#wwa#llll#wwa#llg#gg#..", "..#gg#wll#wwa#llll#wwa#llg#gg#..", "..#gg#wll#aaa#llll#aaa#llg#gg#..",
    "..#gg#wll#####llll#####llg#gg#..", "..#gg#wllllllllllllllllllg#gg#..", "..#gg#wllllllllllllllllllg#gg#..",
    "..####wlll############lllg####..", ".....#wlll#rr#rr#rr#r#lllg#.....", ".....#wlll#rr#rr#rr#r#lllg#.....",
    ".....#wlll############lllg#.....", ".....#wllllllllllllllllllg#.....", ".....#wggggggggggggggggggg#.....",
    ".....######################.....", ".............gggggg.............", ".............gggggg.............",
    "......####################......", "......#nnnLLnnnnnnnnLLnnn#......", "......#nnnLLnnnnnnnnLLnnn#......",
    "......####################......" };

} // namespace

namespace AppIcon {

// Builds the picture from the XPM text above. Its first string gives the width, the height, the
// number of colours and the characters per pixel; the ten after it give each character its colour,
// and the rows of pixels follow. Whoever changes the drawing must keep these counts true and each
// row 32 characters long.
QPixmap pixmap()
{
    // A QPixmap needs a running QGuiApplication, so this cannot serve to initialise a static
    // object.
    return QPixmap(RobotHead);
}

QIcon icon()
{
    // The icon holds just this one size: QIcon scales it down for smaller uses but does not
    // enlarge it.
    return QIcon(pixmap());
}

} // namespace AppIcon
