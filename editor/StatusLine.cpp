// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/StatusLine.h"

#include <algorithm>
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
    m_spoken.assign(1, Spoken { source, text, false });
    tellIfChanged(before);
}

void StatusLine::setPassing(StatusSource source, const QString& text)
{
    const QString before = this->text();
    std::erase_if(m_spoken, [source](const Spoken& s) { return s.source == source && s.passing; });
    m_spoken.push_back({ source, text, true });
    tellIfChanged(before);
}

void StatusLine::clear(StatusSource source)
{
    const QString before = text();
    // A source's passing text lies above its ordinary one: the later goes first.
    const auto latest
        = std::find_if(m_spoken.rbegin(), m_spoken.rend(), [source](const Spoken& s) { return s.source == source; });
    if (latest != m_spoken.rend())
        m_spoken.erase(std::next(latest).base());
    tellIfChanged(before);
}

// The field is drawn again only when what it shows changes: a progress
// that repeats its share, or a source clearing a covered text, draws nothing.
void StatusLine::tellIfChanged(const QString& before)
{
    if (text() != before)
        emit changed();
}
