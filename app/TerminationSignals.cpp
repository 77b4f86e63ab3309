// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/TerminationSignals.h"

#include <QPointer>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <iterator>
#include <unistd.h>

namespace {

constexpr int Caught[] = { SIGTERM, SIGINT, SIGHUP };

// What the handler uses: where it writes (-1 while no object is there) and
// the handlers found before ours, put back as each signal is caught. Both are
// set before our handlers go in and left alone while they are in.
volatile sig_atomic_t s_writeEnd = -1;
struct sigaction s_previous[std::size(Caught)];

void onSignal(int signalNumber)
{
    // Only async-signal-safe calls here, and errno left as it was found.
    const int savedErrno = errno;
    const unsigned char number = static_cast<unsigned char>(signalNumber);
    // A full pipe already holds a wake-up; this one may go.
    if (::write(s_writeEnd, &number, 1) < 0) { }
    for (std::size_t i = 0; i < std::size(Caught); ++i) {
        if (Caught[i] == signalNumber)
            ::sigaction(signalNumber, &s_previous[i], nullptr);
    }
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
    for (std::size_t i = 0; i < std::size(Caught); ++i) {
        if (m_installed[i])
            ::sigaction(Caught[i], &s_previous[i], nullptr);
    }
    if (m_writeEnd < 0)
        return;
    s_writeEnd = -1;
    delete m_notifier;
    ::close(m_readEnd);
    ::close(m_writeEnd);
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
