#include "ui/StatusBar.h"

#include <QLabel>

StatusBar::StatusBar(QWidget* parent)
    : QStatusBar(parent)
    , m_panel(new QLabel(this))
{
    addWidget(m_panel, 1);
}

QString StatusBar::SimpleText() const
{
    return m_panel->text();
}

void StatusBar::setSimpleText(const QString& text)
{
    m_panel->setText(text);
}
