#include "editor/RobotLink.h"

#include "editor/ErrorSink.h"

RobotLink::RobotLink(const CommandFrame& frame)
    : m_frame(frame)
{
    // The poll timer delivers this from the event loop.
    CommPortDriver1.OnReceiveData
        = [this](const QByteArray& data) { ErrorSink::guard([&] { CommPortDriver1ReceiveData(data); }); };
}

QString RobotLink::DetectRobot()
{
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

bool RobotLink::robotAnswersOn(int portNumber)
{
    CommPortDriver1.setComPort(portNumber);
    CommPortDriver1.OpenPort();
    char answer = 0;
    return CommPortDriver1.ReadWithTimeout(&answer, 1) == 1 && answer == 'A';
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
