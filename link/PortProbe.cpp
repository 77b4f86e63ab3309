// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/PortProbe.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>
#include <utility>

PortProbe::PortProbe(QString devicePath, std::chrono::milliseconds quietAfter, QObject* parent)
    : QObject(parent)
    , m_devicePath(std::move(devicePath))
    , m_quietAfter(quietAfter)
{
    m_quietTimer.setSingleShot(true);
    m_quietTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_quietTimer, &QTimer::timeout, this, [this] {
        m_quiet = true;
        emit quiet();
    });
}

PortProbe::~PortProbe()
{
    m_opening.cancel();
}

void PortProbe::start()
{
    // A thread of its own: an open may wait for seconds (a Bluetooth port
    // connecting), and nothing else must wait behind it. Nobody waits for
    // it, so that the program can end while it waits. Once the probe has
    // gone or been abandoned, the port closes on that thread as soon as it
    // is open; one already on its way goes with the call that brings it.
    m_opening = BackgroundTask::start(
        "kinetar-probe", this, [](const QString& path) { return SerialPortHandle::open(path); },
        [this](BackgroundTask::Result<SerialPortHandle> port) { opened(std::move(port.get())); }, m_devicePath);
}

void PortProbe::abandon()
{
    m_opening.cancel();
    m_abandoned = true;
    stopListening();
    m_port.close();
}

void PortProbe::opened(SerialPortHandle port)
{
    if (m_abandoned)
        return; // and the port closes
    m_port = std::move(port);
    if (!m_port.isOpen()) {
        finish(Result::NotOpened);
        return;
    }
    m_readable = new QSocketNotifier(m_port.fd(), QSocketNotifier::Read, this);
    connect(m_readable, &QSocketNotifier::activated, this, [this] { readFirstByte(); });
    m_quietTimer.start(m_quietAfter);
}

void PortProbe::readFirstByte()
{
    // With no byte waiting a raw terminal reads 0, as it does after a
    // hang-up: poll tells the two apart.
    pollfd request { m_port.fd(), POLLIN, 0 };
    const bool gone = ::poll(&request, 1, 0) > 0 && (request.revents & (POLLHUP | POLLERR | POLLNVAL));
    char byte = 0;
    const ssize_t got = gone ? -1 : ::read(m_port.fd(), &byte, 1);
    if (got == 1) {
        m_byte = byte;
        finish(byte == 'A' ? Result::Greeted : Result::OtherByte);
    } else if (gone || (got < 0 && errno != EAGAIN && errno != EINTR)) {
        // A hang-up or a read error: the device went away.
        stopListening();
        m_port.close();
        finish(Result::Gone);
    }
}

void PortProbe::stopListening()
{
    // Possibly from inside the notifier's own signal: it goes later.
    if (m_readable) {
        m_readable->setEnabled(false);
        std::exchange(m_readable, nullptr)->deleteLater();
    }
    m_quietTimer.stop();
}

void PortProbe::finish(Result result)
{
    stopListening();
    m_result = result;
    emit finished();
}

SerialPortHandle PortProbe::takePort()
{
    stopListening();
    return std::move(m_port);
}
