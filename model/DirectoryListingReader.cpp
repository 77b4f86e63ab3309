// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/DirectoryListingReader.h"

#include "model/DirectoryListingCursor.h"

#include <chrono>
#include <exception>
#include <utility>

namespace {

// Entries read between two looks at whether the reading is still wanted.
constexpr int SliceEntries = 256;
// How often a growing list takes a new part: each part costs the window's
// thread a pass over all the rows (the view lays them out again), so the
// parts come further apart as the list grows, and that work stays a small
// share of the thread's time.
constexpr std::chrono::milliseconds ReportEvery { 40 };
constexpr std::chrono::microseconds ReportLaterPerName { 5 };

} // namespace

// The names so far, with the longest of those the part added.
struct DirectoryListingReader::Part {
    SortedNames names;
    QStringList longest;
};

DirectoryListingReader::DirectoryListingReader(
    DirectoryListing::Kind kind, SortedNames::Order order, qsizetype longestKept, QObject* parent)
    : QObject(parent)
    , m_kind(kind)
    , m_names(order)
    , m_longestKept(longestKept)
{
}

DirectoryListingReader::~DirectoryListingReader()
{
    cancel();
}

void DirectoryListingReader::cancel()
{
    // Nothing of it arrives from now on. A reading that the system holds up
    // keeps its thread until it ends by itself: nobody waits for it.
    m_reading = {};
}

void DirectoryListingReader::start(const QString& dir, const QByteArrayList& patterns)
{
    cancel();
    m_names = SortedNames(m_names.order());
    // The thread keeps the window's priority: at a lower one the window's
    // thread waits on locks (the allocator's, the event queue's) that a
    // preempted reading holds, and on a busy machine the robot's replies
    // came later than with the reading at the same priority. Only the parts
    // it hands over, run on this object's thread, touch this object.
    m_reading = BackgroundTask::start(
        "kinetar-list", this,
        [this](const BackgroundTask::Caller& caller, DirectoryListingCursor cursor, SortedNames::Order order,
            qsizetype longestKept) {
            using Clock = std::chrono::steady_clock;
            // The names read since the last part, merged in when it goes: a
            // merge costs a pass over all the names, so not one per slice.
            SortedNames names(order);
            QStringList fresh;
            bool first = true;
            auto lastReport = Clock::now();
            try {
                for (;;) {
                    if (caller.cancelled())
                        return Part { std::move(names), {} };
                    if (!cursor.readSome(fresh, SliceEntries))
                        break;
                    const auto now = Clock::now();
                    const auto due = lastReport + ReportEvery + ReportLaterPerName * names.size();
                    // One part at a time: while one waits to be taken, the
                    // names read meanwhile go with the next.
                    if (!fresh.isEmpty() && (first || now >= due) && caller.allTaken()) {
                        QStringList longest = SortedNames::longest(fresh, longestKept);
                        names.add(std::exchange(fresh, {}));
                        Part part { names, std::move(longest) };
                        if (!caller.post([this, part = std::move(part)] { take(part, false); }))
                            return Part { std::move(names), {} };
                        first = false;
                        lastReport = now;
                    }
                }
                names.add(std::move(fresh));
            } catch (const std::exception&) {
                // Out of memory: the list shows what it has.
            }
            // The last part comes once the one before is taken, in order.
            caller.waitUntilTaken();
            QStringList longest = SortedNames::longest(names.names(), longestKept);
            return Part { std::move(names), std::move(longest) };
        },
        [this](BackgroundTask::Result<Part> part) { take(part.get(), true); },
        DirectoryListingCursor(dir, m_kind, patterns), m_names.order(), m_longestKept);
}

void DirectoryListingReader::take(const Part& part, bool over)
{
    m_names = part.names;
    if (over) {
        m_reading.release();
        emit finished(part.longest);
    } else {
        emit grown(part.longest);
    }
}
