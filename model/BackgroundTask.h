// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/ErrorSink.h"

#include <QMetaObject>
#include <QObject>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <pthread.h>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>

// One piece of work run off the thread that asks for it: the way everything
// runs that the window's thread, which also answers the robot, must not wait
// for (a folder read, a device opened, a file synced, another program asked
// for the clipboard). The work gets its inputs as arguments, copied or moved
// in when it starts, so that it shares nothing with the caller by accident.
// What it returns, or the exception it throws, comes back as a Result to
// `done` on the thread of the context object given (the caller's), through
// that thread's event loop and inside ErrorSink::guard; it is dropped when
// the context has gone or the task was cancelled.
//
// Every task has a thread of its own, named for `top -H` (at most 15
// characters are kept), and there is no pool: some of this work hangs for
// as long as the system likes (a network folder that stopped answering, a
// device whose open never returns, an X program that never hands the
// clipboard over), and a hung task must never keep another from starting,
// nor hold up the program's end. A thread nobody waits for is given up: it
// ends on its own, or with the process.
//
// The handle a start returns is the task as its caller holds it, used on
// the caller's thread only: cancel(), wait(). Destroying it (or giving it
// another task) cancels its task and leaves the thread to end by itself;
// release() lets the task run on with nobody holding it, delivering while
// its context lives.
class BackgroundTask {
    struct State;

public:
    // What the work ended with: its value, or the exception it threw.
    template <typename T> class Result {
    public:
        using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

        static Result of(Value value) { return Result(std::move(value), nullptr); }
        static Result thrown(std::exception_ptr failure) { return Result(std::nullopt, std::move(failure)); }

        bool failed() const { return m_failure != nullptr; }
        // The value; what the work threw is thrown again here, so that a
        // caller that does not look ends in the guard its `done` runs in.
        decltype(auto) get()
        {
            if (m_failure)
                std::rethrow_exception(m_failure);
            if constexpr (!std::is_void_v<T>)
                return (*m_value);
        }
        const std::exception_ptr& failure() const { return m_failure; }
        // What the failure says (its what()), empty when the work returned.
        QString error() const { return m_failure ? errorText(m_failure) : QString(); }

    private:
        Result(std::optional<Value> value, std::exception_ptr failure)
            : m_value(std::move(value))
            , m_failure(std::move(failure))
        {
        }
        std::optional<Value> m_value;
        std::exception_ptr m_failure;
    };

    // The caller as the work sees it, for work that takes it as its first
    // argument: whether the result is still wanted, and steps run on the
    // caller's thread while the work goes on (its progress, a part of what
    // it finds). A step runs inside ErrorSink::guard, in the order posted,
    // and before the result; steps are dropped as the result is.
    class Caller {
    public:
        // Cancelled, or the context has gone: work that can stop early stops.
        bool cancelled() const { return m_state->dropped.load(); }
        // Runs `step` on the caller's thread; false (nothing posted) once the
        // result is not wanted.
        template <typename Step> bool post(Step&& step) const { return State::post(m_state, std::forward<Step>(step)); }
        // Whether every step posted so far has run.
        bool allTaken() const;
        // Waits until every step posted so far has run, or until the result
        // is not wanted (false then): work that must not get ahead of its
        // caller hands its next part over only once the last one is taken.
        bool waitUntilTaken() const;

    private:
        friend class BackgroundTask;
        explicit Caller(std::shared_ptr<State> state)
            : m_state(std::move(state))
        {
        }
        std::shared_ptr<State> m_state;
    };

    BackgroundTask() = default;
    BackgroundTask(BackgroundTask&& other) noexcept;
    BackgroundTask& operator=(BackgroundTask&& other) noexcept;
    ~BackgroundTask();
    BackgroundTask(const BackgroundTask&) = delete;
    BackgroundTask& operator=(const BackgroundTask&) = delete;

    // Runs work(args...), or work(caller, args...), on a new thread named
    // threadName, and then done(Result) on the context's thread. Throws
    // std::system_error when the system gives no thread; nothing runs then.
    template <typename Work, typename Done, typename... Args>
    [[nodiscard]] static BackgroundTask start(
        const char* threadName, QObject* context, Work&& work, Done&& done, Args&&... args)
    {
        using Body = TaskBody<std::decay_t<Work>, std::decay_t<Done>, std::decay_t<Args>...>;
        return begin(threadName, context,
            std::make_unique<Body>(std::forward<Work>(work), std::forward<Done>(done), std::forward<Args>(args)...));
    }

    // The same for work that brings nothing back: what it throws goes to
    // ErrorSink on the application's thread (nowhere before the application
    // object exists).
    template <typename Work, typename... Args>
    [[nodiscard]] static BackgroundTask startWithoutResult(const char* threadName, Work&& work, Args&&... args)
    {
        return startWithoutResult(Placement::AnyCpu, threadName, std::forward<Work>(work), std::forward<Args>(args)...);
    }

    // Where the thread starts. A new process's threads start on the CPU of
    // the thread that made them, and the scheduler moves them apart only
    // some milliseconds later: until then work meant to run beside its
    // caller (a warm-up at the program's start) takes its time from it
    // instead. Away from this CPU: on any other the process may use, where
    // there is one.
    enum class Placement { AnyCpu, AwayFromThisCpu };
    template <typename Work, typename... Args>
    [[nodiscard]] static BackgroundTask startWithoutResult(
        Placement placement, const char* threadName, Work&& work, Args&&... args)
    {
        using Body = TaskBody<std::decay_t<Work>, FailureToErrorSink, std::decay_t<Args>...>;
        return begin(threadName, applicationObject(),
            std::make_unique<Body>(std::forward<Work>(work), FailureToErrorSink {}, std::forward<Args>(args)...),
            placement);
    }

    // Whether the handle holds a task (ended or not).
    bool isEmpty() const { return m_state == nullptr; }
    // Whether its work has returned (or thrown); its result may still be on
    // its way to `done`.
    bool hasEnded() const;
    // The result is not wanted any more: the work is told (Caller::cancelled)
    // and nothing of it reaches the caller from now on, also what is on its
    // way. Nobody waits for the work.
    void cancel();
    // Waits until the work has returned and its thread is gone; waitFor
    // gives up after `most` (false), leaving the thread to the handle.
    void wait();
    bool waitFor(std::chrono::milliseconds most);
    // Lets the task run on to its end without this handle, which is empty
    // afterwards.
    void release();

private:
    struct FailureToErrorSink { };

    // Between the caller's thread and the work's.
    struct State {
        std::mutex lock;
        std::condition_variable changed;
        QObject* context = nullptr; // null once it has gone or the task was cancelled
        QMetaObject::Connection contextWatch;
        std::atomic<bool> dropped { false };
        // Steps posted and not yet run, and whether the work waits for them
        // (taking a step locks nothing unless it does).
        std::atomic<int> untaken { 0 };
        std::atomic<int> waiters { 0 };
        bool ended = false;

        // On the work's thread: the context cannot go while a step is posted
        // to it, since its going waits for this lock.
        template <typename Step> static bool post(const std::shared_ptr<State>& state, Step&& step)
        {
            const std::lock_guard<std::mutex> hold(state->lock);
            if (state->context == nullptr)
                return false;
            std::unique_lock<std::mutex> handing(handOver(), std::defer_lock);
            if constexpr (ShowsHandOver)
                handing.lock();
            ++state->untaken;
            const bool posted = QMetaObject::invokeMethod(
                state->context,
                [state, step = std::forward<Step>(step)]() mutable {
                    if constexpr (ShowsHandOver) {
                        handOver().lock();
                        handOver().unlock();
                    }
                    if (state->taken())
                        ErrorSink::guard(step);
                },
                Qt::QueuedConnection);
            if (!posted)
                --state->untaken;
            return posted;
        }
        // Under the thread sanitizer, held while a step is posted and taken
        // before it is run: Qt's event queue hands the step over, and this
        // shows the hand-over to the sanitizer, which does not see inside Qt.
        // Elsewhere it is left out: the caller's thread would only wait on it.
#if defined(__SANITIZE_THREAD__)
        static constexpr bool ShowsHandOver = true;
#elif defined(__has_feature)
        static constexpr bool ShowsHandOver = __has_feature(thread_sanitizer);
#else
        static constexpr bool ShowsHandOver = false;
#endif
        static std::mutex& handOver();
        // On the caller's thread, as a step comes: whether it is still wanted
        // (it was dropped on this thread if it is not).
        bool taken();
        void drop();
        // On the work's thread, its last act.
        void end();
    };

    struct Body {
        virtual ~Body() = default;
        virtual void run(const std::shared_ptr<State>& state) noexcept = 0;
    };

    template <typename Work, typename Done, typename... Args> struct TaskBody final : Body {
        static constexpr bool TakesCaller = std::is_invocable_v<Work&, Caller&, Args&&...>;
        using Returned = typename std::conditional_t<TakesCaller, std::invoke_result<Work&, Caller&, Args&&...>,
            std::invoke_result<Work&, Args&&...>>::type;
        using Value = std::remove_cvref_t<Returned>;

        template <typename W, typename D, typename... A>
        explicit TaskBody(W&& w, D&& d, A&&... a)
            : work(std::in_place, std::forward<W>(w))
            , done(std::in_place, std::forward<D>(d))
            , args(std::in_place, std::forward<A>(a)...)
        {
        }

        Result<Value> compute(Caller& caller)
        {
            try {
                const auto call = [&](Args&... given) -> Returned {
                    if constexpr (TakesCaller)
                        return std::invoke(*work, caller, std::move(given)...);
                    else
                        return std::invoke(*work, std::move(given)...);
                };
                if constexpr (std::is_void_v<Value>) {
                    std::apply(call, *args);
                    return Result<Value>::of({});
                } else {
                    return Result<Value>::of(std::apply(call, *args));
                }
            } catch (...) {
                return Result<Value>::thrown(std::current_exception());
            }
        }

        void run(const std::shared_ptr<State>& state) noexcept override
        {
            try {
                Caller caller(state);
                Result<Value> result = compute(caller);
                // The inputs end here, on this thread, before the caller
                // hears of the result: freeing a big one costs this thread.
                args.reset();
                work.reset();
                if constexpr (std::is_same_v<Done, FailureToErrorSink>) {
                    if (result.failed())
                        State::post(state, [result = std::move(result)]() mutable { result.get(); });
                } else {
                    State::post(state, [done = std::move(*done), result = std::move(result)]() mutable {
                        std::invoke(done, std::move(result));
                    });
                }
            } catch (...) {
                // Out of memory on the way back: the result is lost, not the program.
            }
            done.reset();
            args.reset();
            work.reset();
        }

        std::optional<Work> work;
        std::optional<Done> done;
        std::optional<std::tuple<Args...>> args;
    };

    BackgroundTask(std::shared_ptr<State> state, pthread_t thread)
        : m_state(std::move(state))
        , m_thread(thread)
    {
    }

    struct Launch;
    static BackgroundTask begin(
        const char* threadName, QObject* context, std::unique_ptr<Body> body, Placement placement = Placement::AnyCpu);
    static QObject* applicationObject();
    static QString errorText(const std::exception_ptr& failure);
    static void* threadMain(void* start) noexcept;
    void abandon() noexcept;

    std::shared_ptr<State> m_state;
    std::optional<pthread_t> m_thread; // not yet joined nor detached
};
