// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/shared/ExtensionIconStyle.h"

#include <QIcon>
#include <QImage>
#include <QMenuBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <array>

namespace {

QImage picture(const QString& file)
{
    return QImage(file).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

// The arrows are Qt's own pictures at each of their sizes, read when they
// are first drawn.
TEST(ExtensionIconStyle, ArrowsAreQtsPicturesAtEachSize)
{
    const ExtensionIconStyle style(QStringLiteral("fusion"));
    const struct {
        QStyle::StandardPixmap which;
        const char* pattern;
        std::array<int, 3> sizes;
    } arrows[] = {
        { QStyle::SP_ToolBarHorizontalExtensionButton, "toolbar-ext-h-%1.png", { 8, 16, 32 } },
        { QStyle::SP_ToolBarVerticalExtensionButton, "toolbar-ext-v-%1.png", { 5, 10, 20 } },
    };
    for (const auto& arrow : arrows) {
        const QIcon icon = style.standardIcon(arrow.which, nullptr, nullptr);
        ASSERT_FALSE(icon.isNull()) << arrow.pattern;
        for (const int size : arrow.sizes) {
            const QImage expected = picture(QStringLiteral(":/qt-project.org/styles/commonstyle/images/%1")
                                                .arg(QLatin1String(arrow.pattern))
                                                .arg(size));
            ASSERT_FALSE(expected.isNull()) << arrow.pattern << size;
            EXPECT_EQ(
                icon.pixmap(expected.size()).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), expected)
                << arrow.pattern << size;
        }
    }
}

// A menu bar too narrow for its menus shows the arrow with that picture.
TEST(ExtensionIconStyle, NarrowMenuBarShowsTheArrow)
{
    ExtensionIconStyle style(QStringLiteral("fusion")); // a widget does not own its style: it outlives the bar
    QMenuBar bar;
    bar.setStyle(&style);
    for (const char* title : { "&Zbiór", "&Edycja", "&Widok", "&Robot", "&Pomoc" })
        bar.addMenu(QString::fromUtf8(title));
    bar.resize(60, bar.sizeHint().height());
    bar.show();
    const auto* extension = bar.findChild<QToolButton*>(QStringLiteral("qt_menubar_ext_button"));
    ASSERT_NE(extension, nullptr);
    EXPECT_TRUE(extension->isVisible());
    EXPECT_FALSE(extension->icon().pixmap(extension->iconSize()).isNull());
}
