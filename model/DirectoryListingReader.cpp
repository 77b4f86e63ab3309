// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/DirectoryListingReader.h"

#include "model/DirectoryListingCursor.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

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

// What the reader and its reading's thread share. The thread reports only
// while `owner` is set, and under the lock, so a reader that drops the
// reading (or goes) gets nothing of it afterwards; what it posted before
// dropping is ignored by its generation when it arrives.
struct DirectoryListingReader::Reading {
    std::mutex lock;
    std::condition_variable taken;
    DirectoryListingReader* owner;
    bool inFlight = false; // a part posted and not yet taken

    explicit Reading(DirectoryListingReader* reader)
        : owner(reader)
    {
    }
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
    ++m_generation;
    if (!m_reading)
        return;
    {
        const std::lock_guard<std::mutex> hold(m_reading->lock);
        m_reading->owner = nullptr;
    }
    m_reading->taken.notify_all();
    m_reading.reset();
}

void DirectoryListingReader::start(const QString& dir, const QByteArrayList& patterns)
{
    cancel();
    m_names = SortedNames(m_names.order());
    m_reading = std::make_shared<Reading>(this);
    DirectoryListingCursor cursor(dir, m_kind, patterns);
    const std::uint64_t generation = m_generation;

    std::thread([reading = m_reading, cursor = std::move(cursor), order = m_names.order(), longestKept = m_longestKept,
                    generation]() mutable {
        using Clock = std::chrono::steady_clock;
        // The thread keeps the window's priority: at a lower one the window's
        // thread waits on locks (the allocator's, the event queue's) that a
        // preempted reading holds, and on a busy machine the robot's replies
        // came later than with the reading at the same priority.

        // Hands a part over unless the reading was dropped; the last part
        // waits for the one before to be taken, so the parts come in order.
        const auto report = [&](const SortedNames& names, const QStringList& longest, bool over) {
            std::unique_lock<std::mutex> hold(reading->lock);
            if (over)
                reading->taken.wait(hold, [&] { return !reading->inFlight || !reading->owner; });
            DirectoryListingReader* owner = reading->owner;
            if (!owner)
                return false;
            reading->inFlight = true;
            QMetaObject::invokeMethod(
                owner, [owner, generation, names, longest, over] { owner->take(generation, names, longest, over); },
                Qt::QueuedConnection);
            return true;
        };
        const auto wanted = [&] {
            const std::lock_guard<std::mutex> hold(reading->lock);
            return reading->owner != nullptr;
        };
        const auto ready = [&] {
            const std::lock_guard<std::mutex> hold(reading->lock);
            return !reading->inFlight;
        };

        // The names read since the last part, merged in when it goes: a
        // merge costs a pass over all the names, so not one per slice.
        SortedNames names(order);
        QStringList fresh;
        bool first = true;
        auto lastReport = Clock::now();
        try {
            for (;;) {
                if (!wanted())
                    return;
                if (!cursor.readSome(fresh, SliceEntries))
                    break;
                const auto now = Clock::now();
                const auto due = lastReport + ReportEvery + ReportLaterPerName * names.size();
                if (!fresh.isEmpty() && (first || now >= due) && ready()) {
                    const QStringList longest = SortedNames::longest(fresh, longestKept);
                    names.add(std::exchange(fresh, {}));
                    if (!report(names, longest, false))
                        return;
                    first = false;
                    lastReport = now;
                }
            }
            names.add(std::move(fresh));
        } catch (const std::exception&) {
            // Out of memory: the list shows what it has.
        }
        report(names, SortedNames::longest(names.names(), longestKept), true);
    }).detach();
}

void DirectoryListingReader::take(
    std::uint64_t generation, const SortedNames& names, const QStringList& longest, bool over)
{
    if (generation != m_generation || !m_reading)
        return; // from a reading dropped since
    {
        const std::lock_guard<std::mutex> hold(m_reading->lock);
        m_reading->inFlight = false;
    }
    m_reading->taken.notify_all();
    m_names = names;
    if (over) {
        m_reading.reset();
        emit finished(longest);
    } else {
        emit grown(longest);
    }
}
