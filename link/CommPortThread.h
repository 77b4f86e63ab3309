// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/FrameHandOver.h"
#include "link/SerialPortHandle.h"

#include <QObject>
#include <QSocketNotifier>
#include <QString>
#include <QThread>

#include <atomic>
#include <cstdint>
#include <memory>

// The robot's serial port, answered on a thread of its own. The thread polls
// the port every 50 ms and answers each batch of request bytes it finds with
// one whole frame, the latest one handed over, so the robot gets its reply in
// time however long the window's thread is held up (a clipboard owner that
// never answers holds it for 15 s). The driver's rules stand as they are:
// a reply held by XOFF is given up after 500 ms, replies never mix, a
// device that goes away closes the port.
//
// Everything here is called on the thread that made the object (the
// window's); what happens on the port comes back to it through its event
// loop: gone() for a device that went away, requested() when requests came,
// failed() for an error met on the port's thread.
class CommPortThread : public QObject {
    Q_OBJECT
public:
    explicit CommPortThread(const FrameHandOver& frame, QObject* parent = nullptr);
    ~CommPortThread() override;
    CommPortThread(const CommPortThread&) = delete;
    CommPortThread& operator=(const CommPortThread&) = delete;

    // Hands an open port to the thread, which answers the robot on it from
    // now on; portNumber is what ComPort() tells (1 for COM1, 2 for COM2, 0
    // for another port). Any port handed over before is closed first.
    void adopt(SerialPortHandle port, int portNumber);
    // True from adopt() until ClosePort(), or until gone() has been told.
    bool Connected() const { return m_connected; }
    int ComPort() const { return m_portNumber; }
    // The open device's path as it was configured (empty when closed).
    QString devicePath() const { return m_connected ? m_devicePath : QString(); }

    // Closes the port and returns once it is closed and its lock removed;
    // nothing happens when closed.
    void ClosePort();

    // True while a reply is going out or waits for the one before it (asks
    // the port's thread, which never waits on anything, and waits for it).
    bool Sending();
    // Request bytes since the last call, counted on the port's thread.
    int takeRequestCount() { return static_cast<int>(m_requests.exchange(0)); }
    // Request bytes since the last takeRequestCount(), the count left as it is.
    int requestCount() const { return static_cast<int>(m_requests.load()); }
    // Batches of requests answered since the port was handed over.
    int replyCount() const { return static_cast<int>(m_replies.load()); }

signals:
    // Requests came; told once per turn of the event loop however many came.
    void requested();
    // The port closed because the device went away; never after ClosePort().
    void gone();
    // An error met on the port's thread, in words.
    void failed(const QString& text);

private:
    // On the port's thread: the robot asked (what it sent is not looked at)
    // and gets the frame as it stands.
    void CommPortDriver1ReceiveData(const QByteArray& data, std::uint64_t generation);
    void wysylaj();
    void runHandedOver();
    // On the window's thread.
    template <typename Work> void onPortThread(Work&& work);
    void takeNews();

    const FrameHandOver& m_frame;
    QThread m_thread;

    // The window's thread's view.
    bool m_connected = false;
    int m_portNumber = 0;
    QString m_devicePath;
    std::uint64_t m_generation = 0; // one per port handed over: a late word of an old one is ignored

    std::atomic<std::int64_t> m_requests { 0 };
    std::atomic<std::int64_t> m_replies { 0 };

    // What the two threads share, and the port's thread's own (see the source).
    struct Shared;
    std::unique_ptr<Shared> m_shared;
    std::unique_ptr<QSocketNotifier> m_newsArrives;
};
