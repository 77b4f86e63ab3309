// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/sequenceview/ShapedTexts.h"

#include <QTransform>
#include <QWidget>

// Lays a plain text out once in the owner widget's current font and returns that same layout each
// time the text is asked for again.
ShapedTexts::ShapedTexts(const QWidget& owner)
    : m_owner(owner)
{
}

QFont ShapedTexts::font() const
{
    return m_owner.font();
}

const QStaticText& ShapedTexts::shaped(const QString& text)
{
    auto found = m_texts.find(text);
    if (found == m_texts.end()) {
        // Keeps the table bounded. A reference returned earlier may not outlive this.
        if (m_texts.size() >= MostKept)
            m_texts.clear();
        QStaticText laidOut(text);
        laidOut.setTextFormat(Qt::PlainText);
        laidOut.setPerformanceHint(QStaticText::AggressiveCaching);
        laidOut.prepare(QTransform(), m_owner.font());
        found = m_texts.insert(text, laidOut);
    }
    return *found;
}
