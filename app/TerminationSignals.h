// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP into a Qt signal on the thread that made
// this object, so that a program asked to end closes down the normal way
// (the serial port closed, its lock removed) instead of dying where it
// stands. The signal handler only writes the signal's number into a pipe
// that the event loop watches.
//
// Each of the three is caught once: a second one of the same kind, sent
// because the first seemed to do nothing, has the effect it had before (by
// default the program ends at once). A signal that was ignored when this
// object was made (SIGHUP under nohup) stays ignored. One such object at a
// time per process, made once the application object exists; it puts the
// previous handlers back when it goes.
class TerminationSignals : public QObject {
    Q_OBJECT

public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

signals:
    void arrived(int signalNumber);

private:
    void readArrivals();

    int m_readEnd = -1;
    int m_writeEnd = -1;
    bool m_installed[3] {};
    QSocketNotifier* m_notifier = nullptr;
};
