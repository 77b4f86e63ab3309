// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/ShowableText.h"

#include <QChar>

#include <string>

bool isShowable(char32_t character)
{
    switch (QChar::category(character)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return false;
    default:
        return true;
    }
}

QString showableText(const QString& text)
{
    QList<uint> points = text.toUcs4();
    for (uint& point : points) {
        if (!isShowable(static_cast<char32_t>(point)))
            point = QChar::ReplacementCharacter;
    }
    return textOfCodePoints(points);
}

QString textOfCodePoints(const QList<uint>& points)
{
    // Copied rather than read through a char32_t pointer: uint and char32_t
    // are distinct types, and reading one as the other breaks aliasing.
    const std::u32string copied(points.cbegin(), points.cend());
    return QString::fromUcs4(copied.data(), static_cast<qsizetype>(copied.size()));
}
