// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/CommPortDriver.h"
#include "link/CommandFrame.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The robot on the serial line: found at start-up by its "A" on COM1 or
// COM2, then answered with the current frame whenever it asks.
class RobotLink {
public:
    explicit RobotLink(const CommandFrame& frame);
    RobotLink(const RobotLink&) = delete;
    RobotLink& operator=(const RobotLink&) = delete;

    CommPortDriver CommPortDriver1;

    // Looks for the robot on COM1, then on COM2, and returns the status
    // text. Nothing is sent; the port stays open only where the robot is.
    QString DetectRobot();
    // What detection found on each port it tried, a line each ("COM1
    // (/dev/ttyUSB0): brak urządzenia"), so that the user learns why no
    // robot was found.
    QString DetectionReport() const { return m_report.join(QLatin1Char('\n')); }

    // The robot asked for a frame; what it sent is not looked at.
    void CommPortDriver1ReceiveData(const QByteArray& data);
    // Sends the frame as it stands; nothing before the first frame is built.
    void wysylaj();
    void ClosePort();

    static inline const QString FoundOnCom1 = QStringLiteral("Znaleziono kelMAR na com1");
    static inline const QString FoundOnCom2 = QStringLiteral("Znaleziono kelMAR na com2");
    static inline const QString NotFound = QStringLiteral("Nie znaleziono kelMARA");

private:
    bool robotAnswersOn(int portNumber);

    const CommandFrame& m_frame;
    QStringList m_report;
};
