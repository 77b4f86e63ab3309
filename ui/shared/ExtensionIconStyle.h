// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProxyStyle>

// The application's style with one change: the arrow a menu bar or tool bar
// shows when its items do not fit is read as PNG by name. Qt's own look-up
// asks for a size it has no file of, and a file that cannot be opened makes
// Qt's image reader load every image-format plugin (and libjpeg) to probe it:
// half of the program's start-up, spent on a button that is hidden.
class ExtensionIconStyle : public QProxyStyle {
public:
    // The style of the given name ("fusion", or whatever "-style" chose).
    explicit ExtensionIconStyle(const QString& baseStyle);

    QIcon standardIcon(StandardPixmap which, const QStyleOption* option, const QWidget* widget) const override;

    // Puts it in place of the application's style, keeping the style's kind.
    static void install();
};
