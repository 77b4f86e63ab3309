// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/StatusLine.h"

#include <vector>

StatusLine::StatusLine(QObject* parent)
    : QObject(parent)
{
}

StatusLine::~StatusLine() = default;

QString StatusLine::text() const
{
    return m_spoken.empty() ? QString() : m_spoken.back().text;
}

void StatusLine::set(StatusSource source, const QString& text)
{
    const QString before = this->text();
    m_spoken.assign(1, Spoken { source, text });
    tellIfChanged(before);
}

void StatusLine::setPassing(StatusSource source, const QString& text)
{
    const QString before = this->text();
    drop(source);
    m_spoken.push_back({ source, text });
    tellIfChanged(before);
}

void StatusLine::clear(StatusSource source)
{
    const QString before = text();
    drop(source);
    tellIfChanged(before);
}

void StatusLine::drop(StatusSource source)
{
    std::erase_if(m_spoken, [source](const Spoken& s) { return s.source == source; });
}

// The field is drawn again only when what it shows changes: a progress
// that repeats its share, or a source clearing a covered text, draws nothing.
void StatusLine::tellIfChanged(const QString& before)
{
    if (text() != before)
        emit changed();
}
