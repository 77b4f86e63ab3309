// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/mainwindow/ElidedLabel.h"

#include <QEvent>
#include <QResizeEvent>

#include <algorithm>

// Keeps the whole text in m_fullText and gives QLabel only what fits, worked out again when text,
// size or font changes. Text goes in through setFullText(): the next fit() overwrites anything set
// with setText().
ElidedLabel::ElidedLabel(QWidget* parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText); // a file name is never markup
}

void ElidedLabel::setFullText(const QString& text)
{
    m_fullText = text;
    fit();
    // The size hint depends on the text, so the layout must ask again.
    updateGeometry();
}

QSize ElidedLabel::sizeHint() const
{
    // Measured on the full text: a hint from the shortened one would never ask for the room back.
    const QMargins margins = contentsMargins();
    return { fontMetrics().horizontalAdvance(m_fullText) + margins.left() + margins.right() + 2 * std::max(indent(), 0),
        QLabel::sizeHint().height() };
}

QSize ElidedLabel::minimumSizeHint() const
{
    return { 0, QLabel::minimumSizeHint().height() };
}

void ElidedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    fit();
}

void ElidedLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        fit();
}

void ElidedLabel::fit()
{
    // An unset indent() is negative and counts as 0; a contents width of 100 with an indent of 4
    // leaves 92.
    const int room = contentsRect().width() - 2 * std::max(indent(), 0);
    const QString shown = fontMetrics().elidedText(m_fullText, Qt::ElideRight, std::max(room, 0));
    QLabel::setText(shown);
    setToolTip(shown == m_fullText ? QString() : m_fullText);
}
