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
// The first of the three to come is caught; any that follow (a second
// SIGTERM a moment later) wait until release(), called once the program has
// written what it must keep, and then have the effect they had before (by
// default the program ends at once). Should release() not come within
// ReleaseFallback of the first (the event loop stuck), they are let through
// then, so that a program that seems to do nothing can still be ended. A
// signal that was ignored when this object was made (SIGHUP under nohup)
// stays ignored. One such object at a time per process, made once the
// application object exists; it puts the previous handlers back when it
// goes, and lets through what waited.
class TerminationSignals : public QObject {
    Q_OBJECT

public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // The previous handlers are back; a signal that waited has its effect now.
    void release();
    static constexpr unsigned ReleaseFallback = 3; // s

signals:
    void arrived(int signalNumber);

private:
    void readArrivals();

    int m_readEnd = -1;
    int m_writeEnd = -1;
    bool m_installed[3] {};
    QSocketNotifier* m_notifier = nullptr;
};
