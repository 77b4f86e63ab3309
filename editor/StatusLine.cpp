// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/StatusLine.h"

#include <algorithm>
#include <utility>
#include <vector>

StatusLine::StatusLine(QObject* parent)
    : QObject(parent)
{
}

StatusLine::~StatusLine() = default;

QString StatusLine::text() const
{
    return recipe().text();
}

TextRecipe StatusLine::recipe() const
{
    return m_spoken.empty() ? TextRecipe() : m_spoken.back().text;
}

void StatusLine::set(StatusSource source, const TextRecipe& text)
{
    m_spoken.assign(1, Spoken { source, text, false });
    tellIfChanged();
}

void StatusLine::setPassing(StatusSource source, const TextRecipe& text)
{
    std::erase_if(m_spoken, [source](const Spoken& s) { return s.source == source && s.passing; });
    m_spoken.push_back({ source, text, true });
    tellIfChanged();
}

void StatusLine::clear(StatusSource source)
{
    // A source's passing text lies above its ordinary one: the later goes first.
    const auto latest
        = std::find_if(m_spoken.rbegin(), m_spoken.rend(), [source](const Spoken& s) { return s.source == source; });
    if (latest != m_spoken.rend())
        m_spoken.erase(std::next(latest).base());
    tellIfChanged();
}

// The field is drawn again only when what it shows changes: a progress
// that repeats its share, or a source clearing a covered text, draws nothing.
void StatusLine::tellIfChanged()
{
    QString shown = text();
    if (shown == m_shown)
        return;
    m_shown = std::move(shown);
    emit changed();
}

void StatusLine::retranslate()
{
    tellIfChanged();
}
