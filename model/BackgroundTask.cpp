// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/BackgroundTask.h"

#include <QCoreApplication>

#include <cstring>
#include <sched.h>
#include <system_error>

namespace {

// The kernel keeps 15 characters of a thread's name and refuses a longer one.
constexpr std::size_t NameLength = 15;

} // namespace

// What a new thread is handed.
struct BackgroundTask::Launch {
    std::shared_ptr<State> state;
    std::unique_ptr<Body> body;
    char name[NameLength + 1] {};
};

std::mutex& BackgroundTask::State::handOver()
{
    static std::mutex lock;
    return lock;
}

bool BackgroundTask::State::taken()
{
    if (untaken.fetch_sub(1) == 1 && waiters.load() > 0) {
        // The work checks its wait's condition under the lock: once it is
        // here, the work either saw the count at 0 or sleeps and is woken.
        {
            const std::lock_guard<std::mutex> hold(lock);
        }
        changed.notify_all();
    }
    return !dropped.load();
}

void BackgroundTask::State::drop()
{
    QMetaObject::Connection watch;
    {
        const std::lock_guard<std::mutex> hold(lock);
        context = nullptr;
        dropped = true;
        watch = std::exchange(contextWatch, {});
    }
    changed.notify_all();
    QObject::disconnect(watch);
}

void BackgroundTask::State::end()
{
    QMetaObject::Connection watch;
    {
        const std::lock_guard<std::mutex> hold(lock);
        ended = true;
        // Nothing more comes from this task: its context need not be watched.
        watch = std::exchange(contextWatch, {});
    }
    changed.notify_all();
    QObject::disconnect(watch);
}

bool BackgroundTask::Caller::allTaken() const
{
    return m_state->untaken.load() == 0;
}

bool BackgroundTask::Caller::waitUntilTaken() const
{
    std::unique_lock<std::mutex> hold(m_state->lock);
    ++m_state->waiters;
    m_state->changed.wait(hold, [this] { return m_state->untaken.load() == 0 || m_state->context == nullptr; });
    --m_state->waiters;
    return m_state->context != nullptr;
}

namespace {

// Attributes for a thread that starts on any CPU the process may use but
// this one; none (nullptr) where there is no other or the system says nothing.
class ThreadAttributes {
public:
    explicit ThreadAttributes(BackgroundTask::Placement placement)
    {
        if (placement != BackgroundTask::Placement::AwayFromThisCpu)
            return;
        cpu_set_t others;
        CPU_ZERO(&others);
        const int here = ::sched_getcpu();
        if (here < 0 || ::sched_getaffinity(0, sizeof others, &others) != 0 || !CPU_ISSET(here, &others)
            || CPU_COUNT(&others) < 2 || ::pthread_attr_init(&m_attributes) != 0)
            return;
        m_made = true;
        CPU_CLR(here, &others);
        ::pthread_attr_setaffinity_np(&m_attributes, sizeof others, &others);
    }
    ~ThreadAttributes()
    {
        if (m_made)
            ::pthread_attr_destroy(&m_attributes);
    }
    ThreadAttributes(const ThreadAttributes&) = delete;
    ThreadAttributes& operator=(const ThreadAttributes&) = delete;

    const pthread_attr_t* get() const { return m_made ? &m_attributes : nullptr; }

private:
    pthread_attr_t m_attributes {};
    bool m_made = false;
};

} // namespace

BackgroundTask BackgroundTask::begin(
    const char* threadName, QObject* context, std::unique_ptr<Body> body, Placement placement)
{
    auto launch = std::make_unique<Launch>();
    launch->state = std::make_shared<State>();
    launch->body = std::move(body);
    std::strncpy(launch->name, threadName, NameLength);
    const std::shared_ptr<State> state = launch->state;
    if (context) {
        state->context = context;
        // Runs on the context's thread as it goes, before Qt drops what was
        // posted to it: from then on nothing more is.
        state->contextWatch = QObject::connect(context, &QObject::destroyed, [weak = std::weak_ptr<State>(state)] {
            if (const std::shared_ptr<State> gone = weak.lock())
                gone->drop();
        });
    }
    // A thread of its own rather than one of a pool: see the class.
    const ThreadAttributes attributes(placement);
    pthread_t thread;
    if (const int error = ::pthread_create(&thread, attributes.get(), &BackgroundTask::threadMain, launch.get());
        error != 0) {
        state->drop();
        throw std::system_error(error, std::generic_category(), "pthread_create");
    }
    launch.release(); // the thread's now
    return BackgroundTask(state, thread);
}

void* BackgroundTask::threadMain(void* start) noexcept
{
    const std::unique_ptr<Launch> launch(static_cast<Launch*>(start));
    ::pthread_setname_np(::pthread_self(), launch->name);
    launch->body->run(launch->state);
    launch->body.reset();
    launch->state->end();
    return nullptr;
}

BackgroundTask::BackgroundTask(BackgroundTask&& other) noexcept
    : m_state(std::move(other.m_state))
    , m_thread(std::exchange(other.m_thread, std::nullopt))
{
}

BackgroundTask& BackgroundTask::operator=(BackgroundTask&& other) noexcept
{
    if (this != &other) {
        abandon();
        m_state = std::move(other.m_state);
        m_thread = std::exchange(other.m_thread, std::nullopt);
    }
    return *this;
}

BackgroundTask::~BackgroundTask()
{
    abandon();
}

void BackgroundTask::abandon() noexcept
{
    cancel();
    release();
}

bool BackgroundTask::hasEnded() const
{
    if (!m_state)
        return true;
    const std::lock_guard<std::mutex> hold(m_state->lock);
    return m_state->ended;
}

void BackgroundTask::cancel()
{
    if (m_state)
        m_state->drop();
}

void BackgroundTask::wait()
{
    if (!m_state)
        return;
    {
        std::unique_lock<std::mutex> hold(m_state->lock);
        m_state->changed.wait(hold, [this] { return m_state->ended; });
    }
    // Its last act is behind it: the join waits for no more than its exit.
    if (m_thread)
        ::pthread_join(*std::exchange(m_thread, std::nullopt), nullptr);
}

bool BackgroundTask::waitFor(std::chrono::milliseconds most)
{
    if (!m_state)
        return true;
    {
        std::unique_lock<std::mutex> hold(m_state->lock);
        if (!m_state->changed.wait_for(hold, most, [this] { return m_state->ended; }))
            return false;
    }
    if (m_thread)
        ::pthread_join(*std::exchange(m_thread, std::nullopt), nullptr);
    return true;
}

void BackgroundTask::release()
{
    if (m_thread)
        ::pthread_detach(*std::exchange(m_thread, std::nullopt));
    m_state.reset();
}

QObject* BackgroundTask::applicationObject()
{
    return QCoreApplication::instance();
}

QString BackgroundTask::errorText(const std::exception_ptr& failure)
{
    // The texts ErrorSink::guard gives the same failures.
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return QString::fromStdString(error.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}
