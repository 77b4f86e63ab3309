// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/CommPortDriver.h"
#include "link/CommPortThread.h"
#include "link/CommandFrame.h"
#include "link/PortProbe.h"
#include "link/PortWatcher.h"
#include "link/RememberedPorts.h"
#include "model/TextRecipe.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

// The robot on the serial line: found by its "A" on COM1 or COM2 (and on the
// port the user chose), then answered with the current frame whenever it
// asks. It keeps looking on its own: a device that appears at one of those
// ports is looked at, a robot that goes away (unplugged, hung up) is waited
// for and taken back when it returns (not under a pseudo-terminal's own
// name, whose number goes to whichever terminal opens next), a port another program holds is tried
// again when that program lets go. Opening and waiting never hold the event
// loop up, and the robot's requests are answered on a thread of their own
// (CommPortThread), which a busy window's thread does not hold up. The
// windows show what it reports; it knows nothing of them.
class RobotLink : public QObject {
    Q_OBJECT
public:
    // What the link is doing, for the status bar.
    enum class State {
        NoPort, // no port open, none waited for
        Searching, // detection is looking at the ports one by one
        Silent, // a port open, the robot not asking (off, or not yet greeted)
        Polling, // the robot asks, requestRate() times a second
        Unplugged, // the robot's port went away; waiting for it to come back
    };
    Q_ENUM(State)

    explicit RobotLink(const CommandFrame& frame, RememberedPorts remembered = RememberedPorts());
    ~RobotLink() override;
    RobotLink(const RobotLink&) = delete;
    RobotLink& operator=(const RobotLink&) = delete;

    // The port the robot is answered on, from its own thread.
    CommPortThread CommPortDriver1;

    // Looks for the robot on COM1, then on COM2, then on the port chosen
    // last; the status text it ends with comes as message(). Nothing is sent;
    // the port stays open only where the robot is (or, silent, the chosen
    // port, listened to until its "A"). Missing ports are told at once; a
    // present one is opened off the event loop and given 200 ms for its "A".
    // Afterwards those ports are watched. Also "Szukaj robota".
    void DetectRobot();
    bool detecting() const { return m_detecting; }
    // What was found on each port looked at, a line each ("COM1
    // (/dev/ttyUSB0): brak urządzenia"), the latest attempt of each.
    QString DetectionReport() const;

    // The user chose this port: it is opened, looked at as detection does
    // and then listened to until the robot greets; from now on only this port
    // is watched. Once open (or held by another program, and so waited for)
    // the choice is remembered and choiceAccepted() comes; a port that is no
    // terminal, the console, somebody's terminal or cannot be opened is not,
    // and choiceRefused() tells why.
    void choosePort(const QString& devicePath);
    // "Rozłącz": every port is closed and its lock removed; nothing is
    // looked at until the next search or choice.
    void disconnectPort();
    // The port remembered from the last choice (empty when none).
    QString chosenPort() const { return m_chosenPath; }
    // The ports chosen last, newest first (see RememberedPorts).
    QStringList recentPorts() const { return m_remembered.recent(); }
    // The device the link has open now (answering or listening), its real name.
    QString portInUse() const;
    // What the robot answering now is known by from one time to the next:
    // its adapter's USB serial number where it has one, else its port's
    // name ("usb:A50285BI", "port:/dev/ttyUSB0"); empty while none answers.
    QString robotKey() const { return m_robotKey; }

    State state() const { return m_state; }
    // Requests the robot sent in the last second.
    int requestRate() const { return m_rate; }
    // The state in words: "COM1: 20 zapytań/s".
    QString stateText() const;
    // The language changed: the state's text is made again in it.
    void retranslate();

    void ClosePort();

    // Why a port stays closed, in the words of the status bar's tooltip.
    static QString reasonClosed(const SerialPortHandle::Outcome& outcome);

    static constexpr const char* FoundOnCom1Source = QT_TRANSLATE_NOOP("RobotLink", "Znaleziono kelMAR na com1");
    static constexpr const char* FoundOnCom2Source = QT_TRANSLATE_NOOP("RobotLink", "Znaleziono kelMAR na com2");
    static constexpr const char* NotFoundSource = QT_TRANSLATE_NOOP("RobotLink", "Nie znaleziono kelMARA");
    static inline const QString FoundOnCom1 = QString::fromUtf8(FoundOnCom1Source);
    static inline const QString FoundOnCom2 = QString::fromUtf8(FoundOnCom2Source);
    static inline const QString NotFound = QString::fromUtf8(NotFoundSource);

signals:
    void stateChanged(RobotLink::State state);
    void rateChanged(int requestsPerSecond);
    void reportChanged(const QString& report);
    // A status text for the user: found, not found, unplugged, disconnected.
    void message(const TextRecipe& text);
    // What came of choosePort(): the port opened, or why it was refused.
    void choiceAccepted(const QString& devicePath);
    void choiceRefused(const QString& devicePath, const QString& reason);
    // A robot greeted on a port and is answered from now on; its port is let
    // go (unplugged, "Rozłącz", another port chosen, the program's end).
    void robotConnected(const QString& key);
    void robotLeft(const QString& key);

private:
    struct Candidate;
    enum class Mode { Off, Search, Chosen };

    void setMode(Mode mode);
    void closeEverything();
    void startDetection();
    void nextInDetection();
    void startProbe(Candidate& candidate, bool detection);
    void dropProbe(Candidate& candidate);
    void probeFinished(Candidate& candidate);
    void probeQuiet(Candidate& candidate);
    void settleChoice(const Candidate& candidate, const PortProbe& probe);
    void refuseChoice(const QString& reason);
    void robotFound(Candidate& candidate);
    void robotGone();
    void lookAgain();
    void retryHeld();
    void watchPorts();
    // The port's line of the report: what was found, made in the language in
    // use each time the report is shown again.
    void report(const Candidate& candidate, std::function<QString()> found);
    void tellReport();
    void updateState();
    void countRequests();
    void requestsCame();
    QString stateText(State state) const;
    TextRecipe foundText(const Candidate& candidate) const;

    Mode m_mode = Mode::Off;
    std::vector<std::unique_ptr<Candidate>> m_candidates;
    Candidate* m_inUse = nullptr;
    bool m_detecting = false;
    std::size_t m_detectionNext = 0;
    QString m_chosenPath;
    QString m_robotKey; // of the robot answered now
    QString m_chosenSerial;
    RememberedPorts m_remembered;
    bool m_choiceOnTrial = false;
    Mode m_modeBeforeTrial = Mode::Off;
    unsigned m_choices = 0; // choices made, so that a late step of an older one is dropped
    std::pair<QString, QString> m_acceptedChoice; // path and serial number before the trial

    PortWatcher m_watcher;
    QTimer m_retry; // the next look at ports that failed a moment ago
    QTimer m_rateClock; // the request rate, once a second while a port answers
    QElapsedTimer m_sinceCounted; // a count that comes late (a busy window) covers more than a second
    int m_rate = 0;
    State m_state = State::NoPort;
    QString m_stateText = QStringLiteral("brak portu");
    struct ReportLine {
        QString head; // "COM1 (/dev/ttyUSB0): "
        std::function<QString()> found;
        QString shown; // as last told
    };
    std::vector<ReportLine> m_report;
};
