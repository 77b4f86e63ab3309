// SPDX-License-Identifier: GPL-3.0-or-later
// Draws the program's icon for the desktop's icon theme, from the same pixels
// as the About window's icon:
//   QT_QPA_PLATFORM=offscreen kinetar_icons data/icons
// writes data/icons/hicolor/<size>x<size>/apps/*.png and scalable/apps/*.svg.
// The files are kept in the repository; a test fails when they differ from
// what this tool draws now.
#include "ThemeIcons.h"

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv); // QPixmap needs one
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s ICON_THEME_FOLDER (e.g. data/icons)\n", argv[0]);
        return 2;
    }
    const QString error = ThemeIcons::writeAll(QString::fromLocal8Bit(argv[1]));
    if (!error.isEmpty()) {
        std::fprintf(stderr, "kinetar_icons: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
