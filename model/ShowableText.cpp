// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/ShowableText.h"

#include <QChar>

// Decides by Unicode category alone, so callers must pass whole code points: half of a surrogate
// pair is refused.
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
    // Ordinary spaces and combining marks pass too.
    default:
        return true;
    }
}
