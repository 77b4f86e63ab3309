#include "ui/StatusBar.h"

#include <QLabel>

StatusBar::StatusBar(QWidget* parent)
    : QStatusBar(parent)
    , m_panel(new QLabel(this))
{
    m_panel->setTextFormat(Qt::PlainText); // a file name is never markup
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
