// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/shared/AutoLabel.h"

#include "ui/shared/Look.h"

#include <QFontMetrics>

AutoLabel::AutoLabel(QWidget* parent, const QString& text, const QRect& place, Qt::Alignment alignment)
    : QLabel(text, parent)
{
    // Captions and file names are shown as they are, never as markup.
    setTextFormat(Qt::PlainText);
    // The text sits on the bottom edge: the room a label needs above the
    // font's ascent for the marks of Polish capitals is at its top.
    setAlignment(alignment | Qt::AlignBottom);
    setMargin(0);
    setIndent(0);
    setGeometry(place);
}

bool AutoLabel::keepsRightEdge() const
{
    return (alignment() & Qt::AlignHorizontal_Mask) == Qt::AlignRight;
}

void AutoLabel::setCaption(const QString& newText)
{
    if (newText == text())
        return;
    setText(newText);
    fitText();
}

void AutoLabel::fitText()
{
    const QFontMetrics metrics(font());
    const int width = std::max(1, metrics.horizontalAdvance(text()));
    const int height = metrics.height() + Look::marksAboveAscent(font());
    if (keepsRightEdge())
        setGeometry(x() + this->width() - width, y(), width, height);
    else
        setGeometry(x(), y(), width, height);
}

void AutoLabel::setBackground(const QColor& colour)
{
    QPalette look = palette();
    look.setColor(QPalette::Window, colour);
    setPalette(look);
    setAutoFillBackground(true);
}
