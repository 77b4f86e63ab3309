// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/StatusBar.h"

#include "ui/Look.h"

#include <QLabel>

StatusBar::StatusBar(QWidget* parent)
    : QStatusBar(parent)
    , m_panel(new QLabel(this))
{
    m_panel->setTextFormat(Qt::PlainText); // a file name is never markup
    addWidget(m_panel, 1);
    // The panel is barely taller than a line of text: a font whose marks
    // stay within its ascent keeps "Ż" whole there.
    m_panel->setFont(Look::sansSerifForRows(parent ? parent->font().pixelSize() : 14, PanelHeight));
}

QString StatusBar::SimpleText() const
{
    return m_panel->text();
}

void StatusBar::setSimpleText(const QString& text)
{
    m_panel->setText(text);
}
