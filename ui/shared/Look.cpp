// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/shared/Look.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QHash>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace Look {

namespace {

// The families wanted, most wanted first, from the first the system has on.
// Qt tries a list in order, but a missing first family makes it ask the
// system for that family's stand-ins before it tries the next one, which
// costs as much as loading a font. None there: the whole list, and Qt's
// stand-ins for it.
QStringList firstInstalled(const QStringList& wanted)
{
    QStringList installed;
    for (QString family : QFontDatabase::families()) {
        // "Family [foundry]" where two foundries make a family of one name.
        if (const qsizetype foundry = family.indexOf(QStringLiteral(" [")); foundry > 0)
            family.truncate(foundry);
        installed.append(family);
    }
    for (qsizetype i = 0; i < wanted.size(); ++i) {
        if (installed.contains(wanted[i], Qt::CaseInsensitive))
            return wanted.mid(i);
    }
    return wanted;
}

QFont nearestFittingRows(int preferredPixelHeight, int rowHeight)
{
    // The line's height is known as soon as the font is; the marks take
    // shaping the sample, so they are measured only for a font whose line fits.
    const auto fits = [rowHeight](const QFont& font) {
        return QFontMetrics(font).height() <= rowHeight && marksAboveAscent(font) == 0;
    };
    // Nearest first, the smaller of two equally near.
    for (int distance = 0; distance <= preferredPixelHeight; ++distance) {
        for (const int pixels : { preferredPixelHeight - distance, preferredPixelHeight + distance }) {
            if (pixels < 6)
                continue;
            const QFont font = sansSerif(pixels);
            if (fits(font))
                return font;
        }
    }
    return sansSerif(preferredPixelHeight);
}

} // namespace

// The windows use a handful of sizes. Each is made once and shared, and what
// is measured of a font is remembered: measuring the Polish letters shapes
// them, and the main window alone has two dozen labels in two sizes.
QFont sansSerif(int pixelHeight)
{
    static QHash<int, QFont> made;
    if (const auto found = made.constFind(pixelHeight); found != made.cend())
        return *found;
    static const QStringList families
        = firstInstalled({ QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
            QStringLiteral("Liberation Sans"), QStringLiteral("Arial"), QStringLiteral("DejaVu Sans") });
    QFont font;
    font.setFamilies(families);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelHeight);
    made.insert(pixelHeight, font);
    return font;
}

int marksAboveAscent(const QFont& font)
{
    static QHash<QFont, int> measured;
    if (const auto found = measured.constFind(font); found != measured.cend())
        return *found;
    const QFontMetrics metrics(font);
    const int marks = std::max(0, -metrics.tightBoundingRect(PolishSample).top() - metrics.ascent());
    measured.insert(font, marks);
    return marks;
}

QFont sansSerifForRows(int preferredPixelHeight, int rowHeight)
{
    static QHash<std::pair<int, int>, QFont> chosen;
    const std::pair key { preferredPixelHeight, rowHeight };
    if (const auto found = chosen.constFind(key); found != chosen.cend())
        return *found;
    const QFont font = nearestFittingRows(preferredPixelHeight, rowHeight);
    chosen.insert(key, font);
    return font;
}

} // namespace Look
