// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/TerminationSignals.h"

#include <QPointer>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <iterator>
#include <pthread.h>
#include <unistd.h>

namespace {

constexpr int Caught[] = { SIGTERM, SIGINT, SIGHUP };

// What the handlers use: where the first signal is written (-1 while no
// object is there), whether it has come, the signal that came after it and
// waits, whether the old handlers are back, and the handlers found before
// ours. The handlers are set before ours go in and left alone while they
// are in. A signal goes to whichever thread does not block it, so two
// handlers (or a handler and release()) may run at once: what decides is
// taken with one atomic exchange, lock-free and so safe in a handler.
volatile sig_atomic_t s_writeEnd = -1;
std::atomic<int> s_arrived { 0 };
std::atomic<int> s_waiting { 0 };
std::atomic<int> s_released { 0 };
static_assert(std::atomic<int>::is_always_lock_free);
struct sigaction s_previous[std::size(Caught)];
struct sigaction s_previousAlarm;

// Puts the previous handlers back and hands on a signal that waited.
// Async-signal-safe: also run from the alarm's handler.
void putBackAndHandOn()
{
    if (s_released.exchange(1) != 0)
        return;
    for (std::size_t i = 0; i < std::size(Caught); ++i)
        ::sigaction(Caught[i], &s_previous[i], nullptr);
    if (const int waiting = s_waiting.exchange(0); waiting != 0)
        ::raise(waiting);
}

void onAlarm(int)
{
    const int savedErrno = errno;
    ::sigaction(SIGALRM, &s_previousAlarm, nullptr);
    putBackAndHandOn();
    errno = savedErrno;
}

void onSignal(int signalNumber)
{
    // Only async-signal-safe calls here, and errno left as it was found.
    const int savedErrno = errno;
    if (s_arrived.exchange(1) != 0) {
        s_waiting = signalNumber; // until release()
        errno = savedErrno;
        return;
    }
    const unsigned char number = static_cast<unsigned char>(signalNumber);
    // A full pipe already holds a wake-up; this one may go.
    if (::write(s_writeEnd, &number, 1) < 0) { }
    struct sigaction alarmAction { };
    alarmAction.sa_handler = onAlarm;
    sigemptyset(&alarmAction.sa_mask);
    for (const int other : Caught)
        sigaddset(&alarmAction.sa_mask, other);
    if (::sigaction(SIGALRM, &alarmAction, &s_previousAlarm) == 0)
        ::alarm(TerminationSignals::ReleaseFallback);
    errno = savedErrno;
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent)
    : QObject(parent)
{
    static_assert(std::size(Caught) == std::size(decltype(m_installed) {}));
    Q_ASSERT(s_writeEnd == -1);
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
        qWarning("TerminationSignals: no pipe; a termination signal ends the program at once");
        return;
    }
    s_arrived = 0;
    s_waiting = 0;
    s_released = 0;
    m_readEnd = ends[0];
    m_writeEnd = ends[1];
    m_notifier = new QSocketNotifier(m_readEnd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readArrivals);
    s_writeEnd = m_writeEnd;

    struct sigaction action { };
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    for (const int other : Caught)
        sigaddset(&action.sa_mask, other);
    // System calls running when the signal comes carry on.
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(Caught); ++i) {
        if (::sigaction(Caught[i], nullptr, &s_previous[i]) != 0 || s_previous[i].sa_handler == SIG_IGN)
            continue;
        m_installed[i] = ::sigaction(Caught[i], &action, nullptr) == 0;
    }
}

TerminationSignals::~TerminationSignals()
{
    if (m_writeEnd < 0)
        return;
    release();
    s_writeEnd = -1;
    delete m_notifier;
    ::close(m_readEnd);
    ::close(m_writeEnd);
}

void TerminationSignals::release()
{
    if (m_writeEnd < 0)
        return;
    // Neither handler runs on this thread in between; on another, the
    // exchange decides which of the two puts the old handlers back: the
    // alarm is called off, and a signal comes either before (it waited) or
    // after (it finds the old handler).
    sigset_t all;
    sigset_t before;
    sigemptyset(&all);
    for (const int other : Caught)
        sigaddset(&all, other);
    sigaddset(&all, SIGALRM);
    ::pthread_sigmask(SIG_BLOCK, &all, &before);
    if (s_arrived && !s_released) {
        ::alarm(0);
        ::sigaction(SIGALRM, &s_previousAlarm, nullptr);
    }
    if (s_released.exchange(1) == 0) {
        for (std::size_t i = 0; i < std::size(Caught); ++i) {
            if (m_installed[i])
                ::sigaction(Caught[i], &s_previous[i], nullptr);
        }
    }
    if (const int waiting = s_waiting.exchange(0); waiting != 0)
        ::raise(waiting); // delivered once the mask is put back
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

void TerminationSignals::readArrivals()
{
    unsigned char numbers[64];
    const QPointer<TerminationSignals> self(this); // a receiver may delete us
    while (self) {
        const ssize_t got = ::read(m_readEnd, numbers, sizeof numbers);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return;
        for (ssize_t i = 0; i < got && self; ++i)
            emit arrived(numbers[i]);
    }
}
