// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>

// A label that sizes itself to its text whenever the text changes. A
// right-aligned label keeps its right edge and grows to the left; the others
// keep their left edge.
class AutoLabel : public QLabel {
public:
    AutoLabel(QWidget* parent, const QString& text, const QRect& place, Qt::Alignment alignment = Qt::AlignLeft);

    void setCaption(const QString& text);
    // Sizes the label to its text now (after its font is set, say).
    void fitText();
    QString caption() const { return text(); }

    void setBackground(const QColor& colour);

private:
    bool keepsRightEdge() const;
};
