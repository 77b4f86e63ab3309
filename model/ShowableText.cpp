// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/ShowableText.h"

#include <QChar>

// Judges code points by their Unicode general category and rebuilds a text on those verdicts,
// taking a surrogate pair as one character.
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

QString showable(const QString& text)
{
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t character = text.at(i).unicode();
        qsizetype length = 1;
        // Judged singly, both halves of a valid pair would be refused as surrogates; the bound
        // check leaves a high surrogate at the very end unpaired.
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            character = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            length = 2;
        }
        if (isShowable(character))
            shown.append(QStringView(text).mid(i, length));
        else
            shown.append(QChar::ReplacementCharacter);
        // The loop adds the other one: a pair at 4 moves i to 5, then 6, past its low half.
        i += length - 1;
    }
    return shown;
}
