// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/PortProbe.h"

#include <cerrno>
#include <mutex>
#include <poll.h>
#include <thread>
#include <unistd.h>
#include <utility>

// The opening thread hands its port over through this; once the probe is
// gone it finds nobody there and closes the port itself.
struct PortProbe::Delivery {
    std::mutex lock;
    PortProbe* probe = nullptr;
};

PortProbe::PortProbe(QString devicePath, std::chrono::milliseconds quietAfter, QObject* parent)
    : QObject(parent)
    , m_devicePath(std::move(devicePath))
    , m_quietAfter(quietAfter)
    , m_delivery(std::make_shared<Delivery>())
{
    m_delivery->probe = this;
    m_quietTimer.setSingleShot(true);
    m_quietTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_quietTimer, &QTimer::timeout, this, [this] {
        m_quiet = true;
        emit quiet();
    });
}

PortProbe::~PortProbe()
{
    const std::lock_guard<std::mutex> hold(m_delivery->lock);
    m_delivery->probe = nullptr;
}

void PortProbe::start()
{
    // A thread of its own: an open may wait for seconds (a Bluetooth port
    // connecting), and nothing else must wait behind it. Detached, so that
    // the program can end while it waits.
    std::thread([delivery = m_delivery, path = m_devicePath] {
        auto port = std::make_shared<SerialPortHandle>(SerialPortHandle::open(path));
        const std::lock_guard<std::mutex> hold(delivery->lock);
        if (!delivery->probe)
            return; // nobody waits for it any more: the port closes here
        // Posted while the probe cannot go away; deleting it drops the call
        // and with it the port.
        PortProbe* probe = delivery->probe;
        QMetaObject::invokeMethod(
            probe, [probe, port] { probe->opened(std::move(*port)); }, Qt::QueuedConnection);
    }).detach();
}

void PortProbe::abandon()
{
    {
        const std::lock_guard<std::mutex> hold(m_delivery->lock);
        m_delivery->probe = nullptr;
    }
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
