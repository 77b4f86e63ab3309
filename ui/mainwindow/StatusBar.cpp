// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/mainwindow/StatusBar.h"

#include "ui/mainwindow/ElidedLabel.h"
#include "ui/shared/Look.h"

#include <QLabel>
#include <QLayout>

StatusBar::StatusBar(QWidget* parent)
    : QStatusBar(parent)
    , m_panel(new ElidedLabel(this))
    , m_link(new QLabel(this))
{
    m_link->setTextFormat(Qt::PlainText); // a port's name is never markup
    addWidget(m_panel, 1);
    addPermanentWidget(m_link);
}

void StatusBar::fitFont()
{
    // The panel is barely taller than a line of text: a font whose marks
    // stay within its ascent keeps "Ż" whole there.
    const QFont fitting = Look::sansSerifForRows(font().pixelSize(), PanelHeight);
    m_panel->setFont(fitting);
    m_link->setFont(fitting);
    // Laid out for it at once, not when the event loop comes to it: the
    // window may be painted first.
    if (QLayout* fields = layout())
        fields->activate();
}

QString StatusBar::SimpleText() const
{
    return m_panel->fullText();
}

void StatusBar::setSimpleText(const QString& text)
{
    m_panel->setFullText(text);
}

QString StatusBar::LinkText() const
{
    return m_link->text();
}

void StatusBar::setLinkText(const QString& text)
{
    m_link->setText(text);
}
