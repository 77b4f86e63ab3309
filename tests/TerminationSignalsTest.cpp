// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/TerminationSignals.h"
#include "RobotSimulator.h"
#include "link/PortLock.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <string>

namespace {

using namespace std::chrono_literals;

struct SignalCase {
    const char* name;
    int number;
};

const SignalCase signalCases[] = { { "SIGTERM", SIGTERM }, { "SIGINT", SIGINT }, { "SIGHUP", SIGHUP } };

std::string signalCaseName(const ::testing::TestParamInfo<SignalCase>& info)
{
    return info.param.name;
}

void PrintTo(const SignalCase& c, std::ostream* out)
{
    *out << c.name;
}

volatile sig_atomic_t s_earlierHandlerCalls = 0;

void earlierHandler(int)
{
    s_earlierHandlerCalls = s_earlierHandlerCalls + 1;
}

// Puts the process's handler for one signal back as it was.
class SignalHandlerGuard {
public:
    explicit SignalHandlerGuard(int signalNumber)
        : m_signal(signalNumber)
    {
        ::sigaction(m_signal, nullptr, &m_saved);
    }
    ~SignalHandlerGuard() { ::sigaction(m_signal, &m_saved, nullptr); }
    SignalHandlerGuard(const SignalHandlerGuard&) = delete;
    SignalHandlerGuard& operator=(const SignalHandlerGuard&) = delete;

    void set(void (*handler)(int)) const
    {
        struct sigaction action { };
        action.sa_handler = handler;
        sigemptyset(&action.sa_mask);
        ::sigaction(m_signal, &action, nullptr);
    }

private:
    int m_signal;
    struct sigaction m_saved { };
};

void (*currentHandler(int signalNumber))(int)
{
    struct sigaction action { };
    ::sigaction(signalNumber, nullptr, &action);
    return action.sa_handler;
}

class SignalInProcess : public ::testing::TestWithParam<SignalCase> { };

TEST_P(SignalInProcess, ArrivesOnceAsAQtSignalThenTheEarlierHandlerIsBack)
{
    const int number = GetParam().number;
    const SignalHandlerGuard guard(number);
    guard.set(earlierHandler);
    s_earlierHandlerCalls = 0;
    {
        TerminationSignals termination;
        QSignalSpy arrivals(&termination, &TerminationSignals::arrived);
        ::raise(number);
        ASSERT_TRUE(QTest::qWaitFor([&] { return arrivals.size() == 1; }, 5000));
        EXPECT_EQ(arrivals.first().first().toInt(), number);
        EXPECT_EQ(s_earlierHandlerCalls, 0);

        // A second one has the effect it had before.
        ::raise(number);
        EXPECT_EQ(s_earlierHandlerCalls, 1);
        QTest::qWait(50);
        EXPECT_EQ(arrivals.size(), 1);
    }
    EXPECT_EQ(currentHandler(number), &earlierHandler);
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalInProcess, ::testing::ValuesIn(signalCases), signalCaseName);

TEST(TerminationSignals, SignalIgnoredBeforeStaysIgnored)
{
    // As under nohup: a hang-up of the terminal must not end the program.
    const SignalHandlerGuard guard(SIGHUP);
    guard.set(SIG_IGN);
    {
        TerminationSignals termination;
        QSignalSpy arrivals(&termination, &TerminationSignals::arrived);
        EXPECT_EQ(currentHandler(SIGHUP), SIG_IGN);
        ::raise(SIGHUP);
        QTest::qWait(50);
        EXPECT_TRUE(arrivals.isEmpty());
    }
    EXPECT_EQ(currentHandler(SIGHUP), SIG_IGN);
}

// The program itself, with our robot on COM1, asked to end by a signal.
class ProgramEndedBySignal : public ::testing::TestWithParam<SignalCase> { };

TEST_P(ProgramEndedBySignal, ClosesThePortAndRemovesItsLock)
{
    RobotSimulator robot;
    const QString lockPath = PortLock().lockFilePath(QFileInfo(robot.devicePath()).canonicalFilePath());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KINETAR_COM1"), robot.devicePath());
    environment.insert(QStringLiteral("KINETAR_COM2"), QStringLiteral("/nonexistent/kinetar-com2"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QStringLiteral(KINETAR_PROGRAM), {});
    ASSERT_TRUE(program.waitForStarted(10000)) << program.errorString().toStdString();
    const auto lockLeftBehind = qScopeGuard([&] {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(10000);
        }
        QFile::remove(lockPath);
    });

    // Found: the program holds the port and its lock.
    ASSERT_TRUE(robot.announce(10s));
    ASSERT_TRUE(QFileInfo::exists(lockPath));

    ASSERT_EQ(::kill(static_cast<pid_t>(program.processId()), GetParam().number), 0);
    ASSERT_TRUE(program.waitForFinished(10000)) << "the program did not end";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << "the program died of the signal";
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_FALSE(QFileInfo::exists(lockPath)) << "the port's lock was left behind";
    EXPECT_TRUE(robot.waitForHangUp(5s));
}

INSTANTIATE_TEST_SUITE_P(Signals, ProgramEndedBySignal, ::testing::ValuesIn(signalCases), signalCaseName);

} // namespace
