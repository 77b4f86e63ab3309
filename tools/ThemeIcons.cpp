// SPDX-License-Identifier: GPL-3.0-or-later
#include "ThemeIcons.h"

#include "ui/shared/AppIcon.h"

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace ThemeIcons {

namespace {

QImage grid()
{
    return AppIcon::pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
}

// The colour of a block of pixels as the eye mixes it: colours weighted by
// their opacity, rounded to the nearest value.
QRgb blockMean(const QImage& source, int left, int top, int block)
{
    int alpha = 0;
    int red = 0;
    int green = 0;
    int blue = 0;
    for (int y = top; y < top + block; ++y) {
        for (int x = left; x < left + block; ++x) {
            const QRgb pixel = source.pixel(x, y);
            alpha += qAlpha(pixel);
            red += qRed(pixel) * qAlpha(pixel);
            green += qGreen(pixel) * qAlpha(pixel);
            blue += qBlue(pixel) * qAlpha(pixel);
        }
    }
    if (alpha == 0)
        return qRgba(0, 0, 0, 0);
    const auto mean = [alpha](int sum) { return (2 * sum + alpha) / (2 * alpha); };
    const int pixels = block * block;
    return qRgba(mean(red), mean(green), mean(blue), (2 * alpha + pixels) / (2 * pixels));
}

QString fill(QRgb pixel)
{
    QString text = QStringLiteral(" fill=\"%1\"").arg(QColor(pixel).name());
    if (qAlpha(pixel) != 255)
        text += QStringLiteral(" fill-opacity=\"%1\"").arg(qAlpha(pixel) / 255.0, 0, 'f', 3);
    return text;
}

QString save(const QString& path, const QByteArray& bytes)
{
    if (!QDir().mkpath(QFileInfo(path).path()))
        return QStringLiteral("cannot create the folder of %1").arg(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
    return {};
}

} // namespace

QString name()
{
    return QStringLiteral("io.github.kinetar.Kinetar");
}

QImage png(int size)
{
    const QImage source = grid();
    QImage image(size, size, QImage::Format_ARGB32);
    if (size < source.width() && source.width() % size == 0) {
        // Halving by picking pixels would drop every other outline and leave
        // the face lopsided; each pixel is the mean of its block instead.
        const int block = source.width() / size;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                image.setPixel(x, y, blockMean(source, x * block, y * block, block));
        return image;
    }
    // Nearest neighbour, sampled at the centre of each target pixel by our own
    // arithmetic, so the result does not depend on how Qt rounds.
    for (int y = 0; y < size; ++y) {
        const int sourceY = (2 * y + 1) * source.height() / (2 * size);
        for (int x = 0; x < size; ++x)
            image.setPixel(x, y, source.pixel((2 * x + 1) * source.width() / (2 * size), sourceY));
    }
    return image;
}

QByteArray svg()
{
    const QImage source = grid();
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                  "<!-- SPDX-License-Identifier: GPL-3.0-or-later -->\n"
                                  "<!-- Drawn by kinetar_icons from the program's 32 x 32 icon; do not edit. -->\n"
                                  "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" "
                                  "viewBox=\"0 0 %1 %2\" shape-rendering=\"crispEdges\">\n")
                       .arg(source.width())
                       .arg(source.height());
    for (int y = 0; y < source.height(); ++y) {
        for (int x = 0; x < source.width();) {
            const QRgb pixel = source.pixel(x, y);
            int end = x + 1;
            while (end < source.width() && source.pixel(end, y) == pixel)
                ++end;
            if (qAlpha(pixel) != 0)
                text += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"1\"%4/>\n")
                            .arg(x)
                            .arg(y)
                            .arg(end - x)
                            .arg(fill(pixel));
            x = end;
        }
    }
    text += QStringLiteral("</svg>\n");
    return text.toUtf8();
}

QString pngPath(int size)
{
    return QStringLiteral("hicolor/%1x%1/apps/%2.png").arg(size).arg(name());
}

QString svgPath()
{
    return QStringLiteral("hicolor/scalable/apps/%1.svg").arg(name());
}

QString writeAll(const QString& themeRoot)
{
    const QDir root(themeRoot);
    for (const int size : PngSizes) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        if (!buffer.open(QIODevice::WriteOnly) || !png(size).save(&buffer, "PNG"))
            return QStringLiteral("cannot encode the %1 px icon as PNG").arg(size);
        if (QString error = save(root.filePath(pngPath(size)), bytes); !error.isEmpty())
            return error;
    }
    return save(root.filePath(svgPath()), svg());
}

} // namespace ThemeIcons
