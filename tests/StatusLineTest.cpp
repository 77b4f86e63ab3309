// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/StatusLine.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

// One source event, written as "link=Znaleziono" (the source speaks),
// "export~42%" (it speaks for a while, over what it finds) or "-export"
// (it clears its text).
void apply(StatusLine& line, const std::string& event)
{
    // An unknown name throws, so a misspelt source in the case table fails its test instead of
    // being skipped.
    const auto sourceNamed = [](const std::string& name) {
        static const std::pair<const char*, StatusSource> names[] = { { "editor", StatusSource::Editor },
            { "save", StatusSource::Save }, { "link", StatusSource::Link }, { "guard", StatusSource::Guard },
            { "export", StatusSource::Export }, { "paste", StatusSource::Paste } };
        for (const auto& [text, source] : names)
            if (name == text)
                return source;
        throw std::invalid_argument("no source " + name);
    };
    // Clearing is sorted out first because such an event has no mark to split at: "-save" leaves
    // "save" once the dash is cut off.
    if (event.front() == '-') {
        line.clear(sourceNamed(event.substr(1)));
        return;
    }
    // Only the first mark splits the event, so the text itself may hold either character. In
    // "export~42%" it is found at 6, giving the source "export" and the text "42%".
    const std::size_t mark = event.find_first_of("=~");
    const StatusSource source = sourceNamed(event.substr(0, mark));
    const QString text = QString::fromStdString(event.substr(mark + 1));
    if (event[mark] == '=')
        line.set(source, text);
    else
        line.setPassing(source, text);
}

struct StatusCase {
    const char* name;
    std::vector<std::string> events;
    // An empty string means the field went blank; an event that changes nothing visible adds no
    // entry, so this list can be shorter than the events.
    QStringList drawn; // the field's text at each changed(), in order
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// StatusCase.
void PrintTo(const StatusCase& c, std::ostream* out)
{
    *out << c.name;
}

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
const StatusCase statusCases[] = {
    { "latest_text_spoken_shows", { "link=Znaleziono", "save=Zapisano", "guard=Ochrona" },
        { "Znaleziono", "Zapisano", "Ochrona" } },
    { "a_cleared_text_brings_back_nothing_before_it", { "link=Znaleziono", "save=Zapisano", "-save" },
        { "Znaleziono", "Zapisano", "" } },
    { "clearing_a_text_already_replaced_draws_nothing", { "save=Zapisano", "link=Znaleziono", "-save", "-export" },
        { "Zapisano", "Znaleziono" } },
    { "the_same_text_again_draws_nothing", { "link=Znaleziono", "link=Znaleziono", "export~1%", "export~1%" },
        { "Znaleziono", "1%" } },
    { "an_ended_progress_brings_back_what_it_stood_over", { "save=Zapisano", "export~0%", "export~50%", "-export" },
        { "Zapisano", "0%", "50%", "Zapisano" } },
    { "a_progress_over_nothing_leaves_nothing", { "export~0%", "-export" }, { "0%", "" } },
    { "a_text_spoken_during_a_progress_stands_when_it_ends",
        { "save=Zapisano", "export~0%", "link=Odłączony", "-export" }, { "Zapisano", "0%", "Odłączony" } },
    { "a_progress_shown_again_stands_over_the_latest_text",
        { "save=Zapisano", "export~0%", "link=Odłączony", "export~50%", "-export" },
        { "Zapisano", "0%", "Odłączony", "50%", "Odłączony" } },
    { "a_text_cleared_under_a_progress_does_not_come_back", { "save=Zapisano", "export~0%", "-save", "-export" },
        { "Zapisano", "0%", "" } },
    { "a_progress_stands_over_its_own_sources_last_result", { "export=Wyeksportowano a", "export~0%", "-export" },
        { "Wyeksportowano a", "0%", "Wyeksportowano a" } },
    { "a_progress_that_ends_in_a_result_replaces_what_it_stood_over",
        { "save=Zapisano", "export~0%", "export=Wyeksportowano", "-save" }, { "Zapisano", "0%", "Wyeksportowano" } },
};

class StatusLineTest : public ::testing::TestWithParam<StatusCase> { };

TEST_P(StatusLineTest, ShowsTheLatestTextThatStands)
{
    const StatusCase& c = GetParam();
    StatusLine line;
    QStringList drawn;
    // The slot runs directly inside the emission, so no event loop is needed, and it reads text()
    // at that moment: the new text must be in place before changed() is emitted.
    QObject::connect(&line, &StatusLine::changed, &line, [&] { drawn.append(line.text()); });
    for (const std::string& event : c.events)
        apply(line, event);
    // Comparing the whole list also catches a needless redraw, not just a wrong text.
    EXPECT_EQ(drawn, c.drawn);
    // This catches a text that changed without a signal after the last drawing.
    EXPECT_EQ(line.text(), c.drawn.isEmpty() ? QString() : c.drawn.back());
}

INSTANTIATE_TEST_SUITE_P(Events, StatusLineTest, ::testing::ValuesIn(statusCases),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
