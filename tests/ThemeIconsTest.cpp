// SPDX-License-Identifier: GPL-3.0-or-later
#include "ThemeIcons.h"
#include "ui/shared/AppIcon.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <string>

#include <gtest/gtest.h>

namespace {

// The icon files kept in the repository, which the package installs.
const QDir committedIcons(QStringLiteral(KINETAR_ICON_THEME_DIR));

const char* const OutOfDate = "the icon files in data/icons are not what the program's icon gives now; draw them again "
                              "with: QT_QPA_PLATFORM=offscreen build/tools/kinetar_icons data/icons";

// Not premultiplied, like the image rasterise() fills: QImage's == finds images of different
// formats unequal, whatever their pixels.
QImage aboutWindowIcon()
{
    return AppIcon::pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
}

// Paints the SVG's rectangles into pixels again; fails the test on anything
// that is not a one-pixel-high rectangle of a plain colour.
QImage rasterise(const QByteArray& svg)
{
    QImage image(32, 32, QImage::Format_ARGB32);
    // A new QImage holds uninitialised memory; after the fill, a pixel that no rectangle covers
    // reads as fully transparent.
    image.fill(Qt::transparent);
    QXmlStreamReader xml(svg);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        if (xml.name() == QLatin1String("svg")) {
            // With this viewBox one SVG unit is one pixel, so the rectangles' x and y serve
            // directly as image coordinates below.
            EXPECT_EQ(attributes.value(QLatin1String("viewBox")), QLatin1String("0 0 32 32"));
            continue;
        }
        EXPECT_EQ(xml.name(), QLatin1String("rect"));
        // toInt() gives 0 for a missing or malformed attribute: without x a rectangle starts at
        // column 0, without width it paints nothing.
        const auto number = [&attributes](const char* name) { return attributes.value(QLatin1String(name)).toInt(); };
        EXPECT_EQ(number("height"), 1);
        const QColor colour(attributes.value(QLatin1String("fill")).toString());
        EXPECT_TRUE(colour.isValid());
        // The right end is exclusive: x 3 and width 4 paint columns 3 to 6.
        for (int x = number("x"); x < number("x") + number("width"); ++x)
            image.setPixel(x, number("y"), colour.rgba());
    }
    // atEnd() also turns true on a parse error, so only this check tells broken XML from a
    // document read to its end.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return image;
}

} // namespace

class CommittedPng : public ::testing::TestWithParam<int> { };

TEST_P(CommittedPng, IsWhatTheIconGivesNow)
{
    const int size = GetParam();
    const QString path = committedIcons.filePath(ThemeIcons::pngPath(size));
    const QImage committed(path);
    ASSERT_FALSE(committed.isNull()) << path.toStdString();
    ASSERT_EQ(committed.size(), QSize(size, size));
    // The loader picks the format from the file, so the image is converted before the comparison,
    // which takes the format into account.
    EXPECT_TRUE(committed.convertToFormat(QImage::Format_ARGB32) == ThemeIcons::png(size)) << OutOfDate;
}

// The suffix names the size instead of its index in the list: 64 gives Px64.
INSTANTIATE_TEST_SUITE_P(Sizes, CommittedPng, ::testing::ValuesIn(ThemeIcons::PngSizes),
    [](const auto& info) { return "Px" + std::to_string(info.param); });

TEST(CommittedSvg, IsWhatTheIconGivesNow)
{
    QFile file(committedIcons.filePath(ThemeIcons::svgPath()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    // Compares bytes, not pixels: SVG text that draws the same picture but is written differently
    // counts as out of date too.
    EXPECT_EQ(file.readAll(), ThemeIcons::svg()) << OutOfDate;
}

TEST(ThemeIcons, SvgHasExactlyThePixelsOfTheAboutWindowsIcon)
{
    EXPECT_TRUE(rasterise(ThemeIcons::svg()) == aboutWindowIcon());
}

TEST(ThemeIcons, WholeMultiplesRepeatEveryPixel)
{
    const QImage source = aboutWindowIcon();
    for (const int size : { 32, 64, 128, 256 }) {
        const QImage image = ThemeIcons::png(size);
        const int factor = size / 32;
        int wrong = 0;
        // Integer division maps each block to its source pixel: at 128 px the factor is 4, so
        // columns 8 to 11 all compare with column 2. Mismatches are counted to give one failure
        // per size, not one per pixel.
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                wrong += image.pixel(x, y) != source.pixel(x / factor, y / factor) ? 1 : 0;
        EXPECT_EQ(wrong, 0) << size << " px";
    }
}

// 16 px: each pixel mixes a 2 x 2 block of the 32 px icon, weighted by opacity.
TEST(ThemeIcons, SixteenPixelsMixEachBlock)
{
    const QImage image = ThemeIcons::png(16);
    EXPECT_EQ(image.pixel(0, 0), qRgba(0, 0, 0, 0)); // a transparent corner
    // Covers columns 14 and 15 of rows 0 and 1. The mean opacity is 2 x 255 / 4 = 127.5, rounded
    // up to 128; the transparent pixels have no weight in the colour, which stays black.
    EXPECT_EQ(image.pixel(7, 0), qRgba(0, 0, 0, 128)); // two transparent pixels over two black ones
    EXPECT_EQ(image.pixel(8, 1), qRgba(128, 128, 0, 255)); // yellow light beside black
    EXPECT_EQ(image.pixel(8, 5), qRgba(0xC0, 0xC0, 0xC0, 255)); // all silver
}

TEST(ThemeIcons, WriteAllMakesTheThemeTreeOrSaysWhyNot)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // An empty string means success; otherwise the returned text is the error.
    EXPECT_EQ(ThemeIcons::writeAll(folder.path()), QString());
    for (const int size : ThemeIcons::PngSizes)
        EXPECT_TRUE(QImage(folder.filePath(ThemeIcons::pngPath(size))) == ThemeIcons::png(size)) << size;
    QFile svg(folder.filePath(ThemeIcons::svgPath()));
    ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
    EXPECT_EQ(svg.readAll(), ThemeIcons::svg());

    // A plain file where the theme's folder should be.
    QFile blocker(folder.filePath(QStringLiteral("file")));
    // Opening for writing creates the file, so its path exists but cannot hold subfolders.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString error = ThemeIcons::writeAll(blocker.fileName());
    EXPECT_TRUE(error.contains(QLatin1String("16x16"))) << error.toStdString();
}
