// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/CommPortThread.h"

#include "link/CommPortDriver.h"

#include <QStringList>

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <sys/eventfd.h>
#include <unistd.h>
#include <utility>

namespace {

void wake(int event)
{
    const std::uint64_t one = 1;
    while (::write(event, &one, sizeof one) < 0 && errno == EINTR) { }
}

void drain(int event)
{
    std::uint64_t count = 0;
    while (::read(event, &count, sizeof count) < 0 && errno == EINTR) { }
}

int makeEvent()
{
    const int event = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (event < 0) {
        // Without one the port's thread could not be reached at all.
        std::perror("kinetar: eventfd");
        std::terminate();
    }
    return event;
}

} // namespace

// What the two threads hand each other, under `lock`, each side woken through
// an event counter of its own: work for the port's thread (the window's
// thread waits until it is done), news for the window's thread. Neither goes
// through Qt's queued calls, so that a race checker sees every hand-over as
// ordered; on the heap, so that a port thread's memory is never another's.
struct CommPortThread::Shared {
    std::mutex lock;
    std::condition_variable workDone;
    std::function<void()> work;
    bool workFinished = false;
    int workEvent = makeEvent();
    int newsEvent = makeEvent();
    std::uint64_t goneGeneration = 0; // 0: nothing went
    std::uint64_t requestGeneration = 0; // 0: no requests since the last news
    QStringList failures;

    // Made, used and destroyed on the port's thread only.
    std::unique_ptr<CommPortDriver> driver;
    std::unique_ptr<QSocketNotifier> workArrives;

    Shared() = default;
    Shared(const Shared&) = delete;
    Shared& operator=(const Shared&) = delete;
    ~Shared()
    {
        ::close(workEvent);
        ::close(newsEvent);
    }
};

CommPortThread::CommPortThread(const FrameHandOver& frame, QObject* parent)
    : QObject(parent)
    , m_frame(frame)
    , m_shared(std::make_unique<Shared>())
{
    m_newsArrives = std::make_unique<QSocketNotifier>(m_shared->newsEvent, QSocketNotifier::Read);
    connect(m_newsArrives.get(), &QSocketNotifier::activated, this, &CommPortThread::takeNews);
    m_thread.setObjectName(QStringLiteral("robot port"));
    // The driver's timers and notifier belong to the thread that makes them:
    // made as the thread starts, before its event loop runs anything.
    connect(
        &m_thread, &QThread::started, &m_thread,
        [this] {
            m_shared->driver = std::make_unique<CommPortDriver>();
            m_shared->workArrives = std::make_unique<QSocketNotifier>(m_shared->workEvent, QSocketNotifier::Read);
            QObject::connect(m_shared->workArrives.get(), &QSocketNotifier::activated, [this] { runHandedOver(); });
        },
        Qt::DirectConnection);
    // The thread keeps the window's priority: a reply must not wait behind
    // the window's own work on a busy machine.
    m_thread.start();
}

CommPortThread::~CommPortThread()
{
    // The thread ends its own event loop: nothing wakes it from here while
    // it takes that loop down.
    onPortThread([this] {
        m_shared->driver.reset();
        // This runs inside the notifier's own signal: it goes as the thread ends.
        m_shared->workArrives.release()->deleteLater();
        m_thread.quit();
    });
    m_thread.wait();
    m_newsArrives.reset();
}

// Runs work on the port's thread and returns once it is done. The port's
// thread never waits for this one, so this cannot deadlock, and its work is
// short (no call there waits on the line), so neither is the wait.
template <typename Work> void CommPortThread::onPortThread(Work&& work)
{
    Shared& shared = *m_shared;
    std::unique_lock<std::mutex> hold(shared.lock);
    shared.work = std::forward<Work>(work);
    shared.workFinished = false;
    wake(shared.workEvent);
    shared.workDone.wait(hold, [&shared] { return shared.workFinished; });
    shared.work = nullptr;
}

void CommPortThread::runHandedOver()
{
    Shared& shared = *m_shared;
    drain(shared.workEvent);
    std::function<void()> work;
    {
        const std::lock_guard<std::mutex> hold(shared.lock);
        if (!shared.work || shared.workFinished)
            return;
        work = shared.work;
    }
    // Unlocked: the work may raise the driver's callbacks, which take the lock.
    work();
    const std::lock_guard<std::mutex> hold(shared.lock);
    shared.workFinished = true;
    shared.workDone.notify_all();
}

void CommPortThread::adopt(SerialPortHandle port, int portNumber)
{
    ClosePort();
    if (!port.isOpen())
        return;
    const std::uint64_t generation = ++m_generation;
    m_connected = true;
    m_portNumber = portNumber;
    m_devicePath = port.outcome().devicePath;
    m_requests = 0;
    m_replies = 0;
    onPortThread([this, &port, portNumber, generation] {
        CommPortDriver& driver = *m_shared->driver;
        driver.OnReceiveData
            = [this, generation](const QByteArray& data) { CommPortDriver1ReceiveData(data, generation); };
        // Raised from inside the driver's own work: the window's thread hears
        // of it through its event loop.
        driver.OnGone = [this, generation] {
            {
                const std::lock_guard<std::mutex> hold(m_shared->lock);
                m_shared->goneGeneration = generation;
            }
            wake(m_shared->newsEvent);
        };
        driver.adopt(std::move(port), portNumber);
    });
}

void CommPortThread::ClosePort()
{
    if (!m_connected)
        return;
    m_connected = false;
    ++m_generation;
    onPortThread([this] {
        CommPortDriver& driver = *m_shared->driver;
        driver.OnReceiveData = nullptr;
        driver.OnGone = nullptr;
        driver.ClosePort();
    });
}

bool CommPortThread::Sending()
{
    if (!m_connected)
        return false;
    bool sending = false;
    onPortThread([this, &sending] { sending = m_shared->driver->Sending(); });
    return sending;
}

void CommPortThread::CommPortDriver1ReceiveData(const QByteArray& data, std::uint64_t generation)
{
    // Inside the driver's poll on the port's thread: nothing may escape.
    std::optional<QString> failure;
    try {
        m_requests += data.size();
        ++m_replies;
        wysylaj();
    } catch (const std::exception& error) {
        failure = QString::fromStdString(error.what());
    } catch (...) {
        failure = QStringLiteral("Unknown error");
    }
    bool news = false;
    {
        const std::lock_guard<std::mutex> hold(m_shared->lock);
        // Told once however many batches come before the window's thread listens.
        news = m_shared->requestGeneration == 0 || failure;
        m_shared->requestGeneration = generation;
        if (failure)
            m_shared->failures.append(*failure);
    }
    if (news)
        wake(m_shared->newsEvent);
}

void CommPortThread::wysylaj()
{
    // The frame as it stands, copied whole; nothing before the first one is built.
    FrameHandOver::Bytes bytes;
    const int length = m_frame.take(bytes);
    m_shared->driver->WriteWithTimeout(bytes.data(), length);
}

void CommPortThread::takeNews()
{
    Shared& shared = *m_shared;
    drain(shared.newsEvent);
    std::uint64_t goneGeneration = 0;
    std::uint64_t requestGeneration = 0;
    QStringList failures;
    {
        const std::lock_guard<std::mutex> hold(shared.lock);
        goneGeneration = std::exchange(shared.goneGeneration, 0);
        requestGeneration = std::exchange(shared.requestGeneration, 0);
        failures = std::exchange(shared.failures, {});
    }
    // What concerns a port closed or replaced since is ignored.
    if (requestGeneration == m_generation && m_connected)
        emit requested();
    for (const QString& failure : failures)
        emit failed(failure);
    if (goneGeneration == m_generation && m_connected) {
        m_connected = false;
        emit gone();
    }
}
