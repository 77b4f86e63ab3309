// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/SerialPortHandle.h"
#include "model/BackgroundTask.h"

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <chrono>

// One look for the robot on one port: the port is opened off the calling
// thread (a slow driver never holds the window up), then its first byte is
// awaited from the event loop. The robot announces itself with "A". Nothing
// is sent. Bytes after the first stay queued for whoever takes the port.
class PortProbe : public QObject {
    Q_OBJECT
public:
    enum class Result { Waiting, NotOpened, Greeted, OtherByte, Gone };

    // quietAfter: how long the first byte may take before quiet() is raised;
    // the probe listens on until it is deleted or the byte comes.
    PortProbe(QString devicePath, std::chrono::milliseconds quietAfter, QObject* parent = nullptr);
    ~PortProbe() override;

    void start();

    const QString& devicePath() const { return m_devicePath; }
    Result result() const { return m_result; }
    // What opening found (Opened once the port is open).
    const SerialPortHandle::Outcome& outcome() const { return m_port.outcome(); }
    bool isOpen() const { return m_port.isOpen(); }
    bool isQuiet() const { return m_quiet; }
    char firstByte() const { return m_byte; }
    // The open port, for the driver that answers the robot on it.
    SerialPortHandle takePort();
    // Nobody waits for this probe any more: its port closes now, and one
    // still being opened closes as soon as it is.
    void abandon();

signals:
    // The port could not be opened, the first byte came, or the device went away.
    void finished();
    // The port is open and nothing came within quietAfter.
    void quiet();

private:
    void opened(SerialPortHandle port);
    void readFirstByte();
    void stopListening();
    void finish(Result result);

    QString m_devicePath;
    std::chrono::milliseconds m_quietAfter;
    SerialPortHandle m_port;
    QSocketNotifier* m_readable = nullptr; // a child: it may go while its signal runs
    QTimer m_quietTimer;
    Result m_result = Result::Waiting;
    bool m_quiet = false;
    bool m_abandoned = false;
    char m_byte = 0;
    BackgroundTask m_opening; // last: it goes first
};
