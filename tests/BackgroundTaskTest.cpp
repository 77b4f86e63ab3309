// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/BackgroundTask.h"
#include "model/RunError.h"
#include "support/ErrorRecorder.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QObject>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

// A gate the work waits at until the test opens it: a pipe, so that a work
// held there is a thread blocked in the kernel, as a hung open or read is.
class Gate {
public:
    Gate()
    {
        if (::pipe(m_ends) != 0)
            std::abort();
    }
    ~Gate()
    {
        open();
        ::close(m_ends[0]);
    }
    Gate(const Gate&) = delete;
    Gate& operator=(const Gate&) = delete;

    // An end for one work to wait at, which it closes.
    int waitEnd() const { return ::dup(m_ends[0]); }
    void open()
    {
        if (m_ends[1] >= 0)
            ::close(std::exchange(m_ends[1], -1));
    }
    // On the work's thread: returns once the gate is open.
    static void waitAt(int end)
    {
        char byte;
        while (::read(end, &byte, 1) > 0) { }
        ::close(end);
    }

private:
    int m_ends[2];
};

std::string threadName()
{
    char name[16] {};
    ::pthread_getname_np(::pthread_self(), name, sizeof name);
    return name;
}

struct Seen {
    std::string threadName;
    pid_t threadId = 0;
    int input = 0;
};

// The result comes back on the caller's thread, after the steps the work
// posted on its way, in their order; the inputs are the values they had
// when the task started, a move-only one moved in; the thread has the
// name asked for, cut to the 15 characters the kernel keeps, and is gone
// once wait() returns.
TEST(BackgroundTask, DeliversOnTheCallersThreadAfterItsSteps)
{
    QObject context;
    int input = 7;
    auto moved = std::make_unique<int>(35);
    std::vector<int> steps;
    std::optional<Seen> seen;
    QThread* doneOn = nullptr;
    BackgroundTask task = BackgroundTask::start(
        "kinetar-test-and-more", &context,
        [&steps](const BackgroundTask::Caller& caller, int given, std::unique_ptr<int> owned) {
            for (int step = 1; step <= 3; ++step)
                caller.post([&steps, step] { steps.push_back(step); });
            return Seen { threadName(), ::gettid(), given + *owned };
        },
        [&](BackgroundTask::Result<Seen> result) {
            doneOn = QThread::currentThread();
            seen = result.get();
        },
        input, std::move(moved));
    input = 1000; // after the start: the work has its own copy

    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.has_value(); }, 5000));
    EXPECT_EQ(doneOn, QThread::currentThread());
    EXPECT_EQ(steps, (std::vector<int> { 1, 2, 3 }));
    EXPECT_EQ(seen->input, 42);
    EXPECT_EQ(seen->threadName, "kinetar-test-an");
    EXPECT_NE(seen->threadId, ::gettid());
    task.wait();
    EXPECT_TRUE(task.hasEnded());
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/proc/self/task/%1").arg(seen->threadId)));
}

// Three ways a result stops being wanted while the work runs: its context
// goes, the caller cancels, the caller lets go of the handle. The work is
// told, and nothing of it arrives afterwards, neither the steps already on
// their way nor the result.
TEST(BackgroundTask, DroppedResultNeverArrives)
{
    enum class Drop { ContextDeleted, Cancelled, HandleDestroyed };
    for (const auto& [name, drop] : { std::pair { "context deleted", Drop::ContextDeleted },
             std::pair { "cancelled", Drop::Cancelled }, std::pair { "handle destroyed", Drop::HandleDestroyed } }) {
        SCOPED_TRACE(name);
        auto context = std::make_unique<QObject>();
        auto stepsArrived = std::make_shared<std::atomic<int>>(0);
        auto resultArrived = std::make_shared<std::atomic<bool>>(false);
        auto stepPosted = std::make_shared<std::atomic<bool>>(false);
        auto stoppedSeen = std::make_shared<std::atomic<bool>>(false);
        std::optional<BackgroundTask> task = BackgroundTask::start(
            "kinetar-test", context.get(),
            [stepsArrived, stepPosted, stoppedSeen](const BackgroundTask::Caller& caller) {
                caller.post([stepsArrived] { ++*stepsArrived; });
                *stepPosted = true;
                while (!caller.cancelled())
                    std::this_thread::sleep_for(1ms);
                *stoppedSeen = true;
                // Refused from now on.
                return !caller.post([stepsArrived] { ++*stepsArrived; });
            },
            [resultArrived](BackgroundTask::Result<bool>) { *resultArrived = true; });
        // The first step is posted, not yet taken: no event loop runs here.
        while (!*stepPosted)
            std::this_thread::sleep_for(1ms);
        switch (drop) {
        case Drop::ContextDeleted:
            context.reset();
            break;
        case Drop::Cancelled:
            task->cancel();
            break;
        case Drop::HandleDestroyed:
            task.reset();
            break;
        }
        const auto ended = [&] { return stoppedSeen->load() && (!task || task->hasEnded()); };
        ASSERT_TRUE(QTest::qWaitFor(ended, 5000));
        QTest::qWait(50); // room for anything that would still come
        EXPECT_EQ(*stepsArrived, 0);
        EXPECT_FALSE(*resultArrived);
    }
}

// What the work throws reaches the caller as the same exception, with its
// text; a caller that does not look, and work that brings nothing back,
// end in the error box (the sink).
TEST(BackgroundTask, ThrownFailureReachesTheCaller)
{
    struct Case {
        const char* name;
        std::function<void()> failure;
        QString text;
        int code; // an InOutError's, kept across the threads
    };
    const Case cases[] = {
        { "an I/O error", [] { throw InOutError(2); }, QStringLiteral("File not found"), 2 },
        { "a run error", [] { throw RunError("Scrollbar property out of range"); },
            QStringLiteral("Scrollbar property out of range"), 0 },
        { "not an exception of the library", [] { throw 42; }, QStringLiteral("Unknown error"), 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QObject context;
        std::optional<QString> error;
        int code = 0;
        BackgroundTask looked = BackgroundTask::start(
            "kinetar-test", &context, [](const std::function<void()>& fail) { fail(); },
            [&](BackgroundTask::Result<void> result) {
                error = result.error();
                try {
                    result.get();
                } catch (const InOutError& thrown) {
                    code = thrown.code();
                } catch (...) {
                }
            },
            c.failure);
        ASSERT_TRUE(QTest::qWaitFor([&] { return error.has_value(); }, 5000));
        EXPECT_EQ(*error, c.text);
        EXPECT_EQ(code, c.code);

        ErrorRecorder recorder;
        BackgroundTask unlooked = BackgroundTask::start(
            "kinetar-test", &context,
            [](const std::function<void()>& fail) {
                fail();
                return 1;
            },
            [](BackgroundTask::Result<int> result) { result.get(); }, c.failure);
        BackgroundTask alone = BackgroundTask::startWithoutResult("kinetar-test", c.failure);
        ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.messages().size() == 2; }, 5000));
        EXPECT_EQ(recorder.messages(), QStringList({ c.text, c.text }));
    }
}

// A task held in the kernel for good holds up neither another task started
// after it nor the handle that lets go of it.
TEST(BackgroundTask, HungTaskHoldsUpNoOther)
{
    Gate gate;
    QObject context;
    bool hungDone = false;
    std::optional<BackgroundTask> hung = BackgroundTask::start(
        "kinetar-test", &context, [](int end) { Gate::waitAt(end); },
        [&](BackgroundTask::Result<void>) { hungDone = true; }, gate.waitEnd());
    bool otherDone = false;
    BackgroundTask other = BackgroundTask::start(
        "kinetar-test", &context, [] { return 1; }, [&](BackgroundTask::Result<int> r) { otherDone = r.get() == 1; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return otherDone; }, 5000));
    EXPECT_FALSE(hungDone);
    EXPECT_FALSE(hung->waitFor(20ms));
    hung.reset(); // returns while the work hangs on
    gate.open(); // and its thread ends on its own
}

// Nor the program's end: a process that leaves a task hung in the kernel,
// with the handle let go of, ends as it would without it.
TEST(BackgroundTaskDeathTest, HungTaskHoldsUpNotTheEnd)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            int ends[2];
            if (::pipe(ends) != 0)
                std::_Exit(2);
            QObject context;
            {
                BackgroundTask hung = BackgroundTask::start(
                    "kinetar-test", &context, [](int end) { Gate::waitAt(end); }, [](BackgroundTask::Result<void>) {},
                    ends[0]);
                BackgroundTask alone = BackgroundTask::startWithoutResult(
                    "kinetar-test", [](int end) { Gate::waitAt(end); }, ::dup(ends[0]));
                alone.release();
            }
            std::exit(3);
        },
        ::testing::ExitedWithCode(3), "");
}

} // namespace
