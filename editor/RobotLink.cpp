// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/RobotLink.h"

#include "editor/ErrorSink.h"

#include <cstring>

// Finds the robot by waiting for its greeting on two serial ports in turn, then sends it the
// current frame whenever bytes arrive. One driver object serves both jobs, so the port that
// detection leaves open is the one later frames go out on. Each port tried adds a line to the
// report, which is built afresh by the next detection. The frame is held by reference and read at
// the moment of sending, so its owner must outlive this object. The receive handler captures this.
RobotLink::RobotLink(const CommandFrame& frame)
    : m_frame(frame)
{
    // The poll timer delivers this from the event loop.
    CommPortDriver1.OnReceiveData
        = [this](const QByteArray& data) { ErrorSink::guard([&] { CommPortDriver1ReceiveData(data); }); };
}

QString RobotLink::DetectRobot()
{
    m_report.clear();
    // The robot announces itself with "A". A port that is missing or held
    // elsewhere stays closed and reads nothing.
    if (robotAnswersOn(1))
        return FoundOnCom1;
    CommPortDriver1.ClosePort();
    if (robotAnswersOn(2))
        return FoundOnCom2;
    CommPortDriver1.ClosePort();
    return NotFound;
}

namespace {

// An empty result means the port opened; robotAnswersOn() relies on that to tell a port it could
// not open from a robot that stayed silent.
QString whyClosed(const CommPortDriver::OpenOutcome& outcome)
{
    using Outcome = CommPortDriver::OpenOutcome;
    switch (outcome.kind) {
    case Outcome::Opened:
        break;
    case Outcome::Missing:
        return QStringLiteral("brak urządzenia");
    case Outcome::NoPermission:
        return QStringLiteral("brak uprawnień do portu; dołącz do grupy dialout "
                              "(sudo usermod -aG dialout $USER) i zaloguj się ponownie");
    case Outcome::Held:
        if (outcome.holder > 0)
            return QStringLiteral("zajęty przez inny program (PID %1)").arg(outcome.holder);
        return QStringLiteral("zajęty przez inny program");
    case Outcome::NotSerial:
        return QStringLiteral("to nie jest port szeregowy");
    case Outcome::Failed:
        return QStringLiteral("nie można otworzyć (%1)").arg(QString::fromLocal8Bit(std::strerror(outcome.error)));
    }
    return {};
}

} // namespace

bool RobotLink::robotAnswersOn(int portNumber)
{
    CommPortDriver1.setComPort(portNumber);
    CommPortDriver1.OpenPort();
    const CommPortDriver::OpenOutcome& outcome = CommPortDriver1.LastOpen();
    QString found = whyClosed(outcome);
    char answer = 0;
    // The byte count tells silence from a received zero byte, since answer starts as 0 and would
    // look the same in both cases.
    const bool answered = CommPortDriver1.ReadWithTimeout(&answer, 1) == 1;
    const bool robot = answered && answer == 'A';
    // A reason from whyClosed() takes precedence over what was read.
    if (found.isEmpty()) {
        if (robot)
            found = QStringLiteral("robot odpowiedział „A”");
        else if (answered)
            found = QStringLiteral("odpowiedź 0x%1 zamiast „A”")
                        .arg(QString::number(static_cast<unsigned char>(answer), 16)
                                 .toUpper()
                                 .rightJustified(2, QLatin1Char('0')));
        else
            found = QStringLiteral("brak „A” w ciągu %1 ms").arg(CommPortDriver::InputTimeout.count());
    }
    // Path and finding share one arg() call, so a percent sign in either is not taken for a place
    // marker.
    m_report.append(QStringLiteral("COM%1 (%2): %3").arg(portNumber).arg(outcome.devicePath, found));
    return robot;
}

void RobotLink::CommPortDriver1ReceiveData(const QByteArray& /*data*/)
{
    wysylaj();
}

void RobotLink::wysylaj()
{
    const QByteArray& frame = m_frame.OutFrame;
    CommPortDriver1.WriteWithTimeout(frame.constData(), static_cast<int>(frame.size()));
}

void RobotLink::ClosePort()
{
    CommPortDriver1.ClosePort();
}
