// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ExtensionIconStyle.h"

#include <QApplication>
#include <QImageReader>
#include <QPixmap>

#include <array>

ExtensionIconStyle::ExtensionIconStyle(const QString& baseStyle)
    : QProxyStyle(baseStyle)
{
}

QIcon ExtensionIconStyle::standardIcon(StandardPixmap which, const QStyleOption* option, const QWidget* widget) const
{
    const bool rightToLeft
        = (widget ? widget->layoutDirection() : QGuiApplication::layoutDirection()) == Qt::RightToLeft;
    // The pictures Qt's common style has of the arrow, in Qt's resources.
    QString name;
    std::array<int, 3> sizes {};
    if (which == SP_ToolBarHorizontalExtensionButton && !rightToLeft) {
        name = QStringLiteral(":/qt-project.org/styles/commonstyle/images/toolbar-ext-h-%1.png");
        sizes = { 8, 16, 32 };
    } else if (which == SP_ToolBarVerticalExtensionButton) {
        name = QStringLiteral(":/qt-project.org/styles/commonstyle/images/toolbar-ext-v-%1.png");
        sizes = { 5, 10, 20 };
    } else {
        return QProxyStyle::standardIcon(which, option, widget);
    }

    QIcon icon;
    for (const int size : sizes) {
        // Told the format and not to guess it: Qt's reader would otherwise
        // ask every plugin whether it knows the file before trying PNG.
        QImageReader reader(name.arg(size), "png");
        reader.setAutoDetectImageFormat(false);
        const QImage picture = reader.read();
        if (!picture.isNull())
            icon.addPixmap(QPixmap::fromImage(picture));
    }
    return icon.isNull() ? QProxyStyle::standardIcon(which, option, widget) : icon;
}

void ExtensionIconStyle::install()
{
    QApplication::setStyle(new ExtensionIconStyle(QApplication::style()->name()));
}
