/*
 * Builds the shared sans-serif font and picks a pixel size for text in rows of fixed height.
 * sansSerifForRows tries sizes around the preferred one, measuring each with marksAboveAscent and
 * the font's height.
 */
#include "ui/Look.h"

#include <QFontMetrics>

#include <algorithm>
#include <cstdlib>

namespace Look {

QFont sansSerif(int pixelHeight)
{
    QFont font;
    font.setFamilies({ QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
        QStringLiteral("Liberation Sans"), QStringLiteral("Arial"), QStringLiteral("DejaVu Sans") });
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelHeight);
    return font;
}

int marksAboveAscent(const QFont& font)
{
    const QFontMetrics metrics(font);
    // The rectangle's top is negative above the baseline: top -14 with ascent 12 gives 2 pixels
    // sticking out.
    return std::max(0, -metrics.tightBoundingRect(PolishSample).top() - metrics.ascent());
}

QFont sansSerifForRows(int preferredPixelHeight, int rowHeight)
{
    const auto fits = [rowHeight](const QFont& font) {
        return marksAboveAscent(font) == 0 && QFontMetrics(font).height() <= rowHeight;
    };
    // Nearest first, the smaller of two equally near.
    for (int distance = 0; distance <= preferredPixelHeight; ++distance) {
        // A preferred 13 is tried as 13, 12, 14, 11, 15 and so on.
        for (const int pixels : { preferredPixelHeight - distance, preferredPixelHeight + distance }) {
            if (pixels < 6)
                continue;
            const QFont font = sansSerif(pixels);
            if (fits(font))
                return font;
        }
    }
    // Nothing fitted, so the preferred size is used although it overflows the row.
    return sansSerif(preferredPixelHeight);
}

} // namespace Look
