// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/CommPortThread.h"

#include <exception>
#include <utility>

CommPortThread::CommPortThread(const FrameHandOver& frame, QObject* parent)
    : QObject(parent)
    , m_frame(frame)
{
    m_thread.setObjectName(QStringLiteral("robot port"));
    m_context = new QObject;
    m_context->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_context, &QObject::deleteLater);
    // The thread keeps the window's priority: a reply must not wait behind
    // the window's own work on a busy machine.
    m_thread.start();
    // The driver's timers and notifier belong to the thread that makes them.
    onPortThread([this] { m_driver = std::make_unique<CommPortDriver>(); });
}

CommPortThread::~CommPortThread()
{
    onPortThread([this] { m_driver.reset(); });
    m_thread.quit();
    m_thread.wait();
}

// Runs work on the port's thread and returns once it is done. The port's
// thread never waits for this one, so this cannot deadlock, and its work is
// short (no call there waits on the line), so neither is the wait.
template <typename Work> void CommPortThread::onPortThread(Work&& work) const
{
    QMetaObject::invokeMethod(m_context, std::forward<Work>(work), Qt::BlockingQueuedConnection);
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
        m_driver->OnReceiveData
            = [this, generation](const QByteArray& data) { CommPortDriver1ReceiveData(data, generation); };
        // Raised from inside the driver's own work: told once that is done.
        m_driver->OnGone = [this, generation] {
            QMetaObject::invokeMethod(
                this, [this, generation] { tellGone(generation); }, Qt::QueuedConnection);
        };
        m_driver->adopt(std::move(port), portNumber);
    });
}

void CommPortThread::ClosePort()
{
    if (!m_connected)
        return;
    m_connected = false;
    ++m_generation;
    onPortThread([this] {
        m_driver->OnReceiveData = nullptr;
        m_driver->OnGone = nullptr;
        m_driver->ClosePort();
    });
}

bool CommPortThread::Sending() const
{
    if (!m_connected)
        return false;
    bool sending = false;
    onPortThread([this, &sending] { sending = m_driver->Sending(); });
    return sending;
}

void CommPortThread::CommPortDriver1ReceiveData(const QByteArray& data, std::uint64_t generation)
{
    // Inside the driver's poll on the port's thread: nothing may escape.
    try {
        m_requests += data.size();
        ++m_replies;
        wysylaj();
        if (!m_requestTold.exchange(true)) {
            QMetaObject::invokeMethod(
                this, [this, generation] { tellRequested(generation); }, Qt::QueuedConnection);
        }
    } catch (const std::exception& error) {
        const QString text = QString::fromStdString(error.what());
        QMetaObject::invokeMethod(
            this, [this, text] { emit failed(text); }, Qt::QueuedConnection);
    } catch (...) {
        QMetaObject::invokeMethod(
            this, [this] { emit failed(QStringLiteral("Unknown error")); }, Qt::QueuedConnection);
    }
}

void CommPortThread::wysylaj()
{
    // The frame as it stands, copied whole; nothing before the first one is built.
    FrameHandOver::Bytes bytes;
    const int length = m_frame.take(bytes);
    m_driver->WriteWithTimeout(bytes.data(), length);
}

void CommPortThread::tellGone(std::uint64_t generation)
{
    if (generation != m_generation || !m_connected)
        return; // closed, or another port handed over, since
    m_connected = false;
    emit gone();
}

void CommPortThread::tellRequested(std::uint64_t generation)
{
    m_requestTold = false;
    if (generation == m_generation && m_connected)
        emit requested();
}
