// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/TerminationSignals.h"
#include "RobotSimulator.h"
#include "editor/SongCompanion.h"
#include "link/PortLock.h"
#include "model/SequenceFile.h"
#include "support/FileContents.h"
#include "support/SequenceFixtures.h"
#include "support/VirtualDisplay.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <optional>
#include <string>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

TEST_P(SignalInProcess, ArrivesOnceFurtherOnesWaitForTheReleaseThenTheEarlierHandlerIsBack)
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

        // A second one, while the program writes what it keeps, waits for that.
        ::raise(number);
        QTest::qWait(50);
        EXPECT_EQ(s_earlierHandlerCalls, 0);
        EXPECT_EQ(arrivals.size(), 1);
        termination.release();
        EXPECT_EQ(s_earlierHandlerCalls, 1);
        EXPECT_EQ(currentHandler(number), &earlierHandler);
        // From then on each has the effect it had before.
        ::raise(number);
        EXPECT_EQ(s_earlierHandlerCalls, 2);
    }
    EXPECT_EQ(currentHandler(number), &earlierHandler);
    EXPECT_EQ(s_earlierHandlerCalls, 2);
}

// A program whose event loop never gets to the first signal can still be
// ended: what waits is let through a few seconds after it.
TEST(TerminationSignals, WithoutAReleaseWaitingSignalsGoThroughAfterTheFallback)
{
    const SignalHandlerGuard guard(SIGTERM);
    const SignalHandlerGuard alarmGuard(SIGALRM);
    guard.set(earlierHandler);
    s_earlierHandlerCalls = 0;
    TerminationSignals termination;
    ::raise(SIGTERM);
    ::raise(SIGTERM);
    EXPECT_EQ(s_earlierHandlerCalls, 0);
    // Without the event loop, as if it were stuck.
    QElapsedTimer waited;
    waited.start();
    while (s_earlierHandlerCalls == 0 && waited.elapsed() < (TerminationSignals::ReleaseFallback + 5) * 1000)
        ::usleep(10000);
    EXPECT_EQ(s_earlierHandlerCalls, 1);
    EXPECT_EQ(currentHandler(SIGTERM), &earlierHandler);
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

ino_t inodeOf(const QString& path)
{
    struct stat status { };
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}

// One thread of a child process held stopped, as a filesystem that stops
// answering (frozen, a dead network home) holds whoever writes to it: the
// thread is attached with ptrace and interrupted; the other threads run on.
// Let go (and so running again) when this goes, or with resume().
class StoppedThread {
public:
    // The thread of pid whose name is name (as in /proc/PID/task/TID/comm).
    StoppedThread(qint64 pid, const QByteArray& name)
    {
        const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
        for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile comm(tasks + QLatin1Char('/') + task + QStringLiteral("/comm"));
            if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == name)
                m_tid = static_cast<pid_t>(task.toInt());
        }
        if (m_tid <= 0)
            return;
        if (::ptrace(PTRACE_SEIZE, m_tid, nullptr, nullptr) != 0) {
            m_refused = errno == EPERM; // ptrace is not allowed here (a container, Yama)
            m_tid = -1;
            return;
        }
        int status = 0;
        m_stopped = ::ptrace(PTRACE_INTERRUPT, m_tid, nullptr, nullptr) == 0
            && ::waitpid(m_tid, &status, __WALL) == m_tid && WIFSTOPPED(status);
    }
    ~StoppedThread() { resume(); }
    StoppedThread(const StoppedThread&) = delete;
    StoppedThread& operator=(const StoppedThread&) = delete;

    bool stopped() const { return m_stopped; }
    bool refused() const { return m_refused; }
    // Not yet resumed, and its process has not ended.
    bool held() const { return m_tid > 0; }
    // Its process has ended: the ended thread is reaped by us, its tracer,
    // without which the process's end is not reported.
    void reapOnceEnded()
    {
        int status = 0;
        if (m_tid > 0 && ::waitpid(m_tid, &status, WNOHANG | __WALL) == m_tid
            && (WIFEXITED(status) || WIFSIGNALED(status)))
            m_tid = -1;
    }
    void resume()
    {
        if (m_tid > 0)
            ::ptrace(PTRACE_DETACH, m_tid, nullptr, nullptr);
        m_tid = -1;
    }

private:
    pid_t m_tid = -1;
    bool m_stopped = false;
    bool m_refused = false;
};

// The program with our robot on COM1 and a folder of its own for what it
// keeps unsaved (`platform` "offscreen" or "xcb" on `display`); killed, and
// its port's lock removed, should a test end before it does.
class ProgramWithRobot {
public:
    explicit ProgramWithRobot(
        const QString& stateHome, const QString& platform = QStringLiteral("offscreen"), const QString& display = {})
        : m_lockPath(PortLock().lockFilePath(QFileInfo(m_robot.devicePath()).canonicalFilePath()))
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("KINETAR_COM1"), m_robot.devicePath());
        environment.insert(QStringLiteral("KINETAR_COM2"), QStringLiteral("/nonexistent/kinetar-com2"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
        if (!display.isEmpty())
            environment.insert(QStringLiteral("DISPLAY"), display);
        environment.insert(QStringLiteral("XDG_STATE_HOME"), stateHome);
        m_program.setProcessEnvironment(environment);
        m_program.setProcessChannelMode(QProcess::MergedChannels);
        m_program.start(QStringLiteral(KINETAR_PROGRAM), {});
        // Found: the program holds the port and its lock.
        m_started = m_program.waitForStarted(10000) && m_robot.announce(10s);
        m_pid = m_program.processId();
    }
    ~ProgramWithRobot()
    {
        if (m_program.state() != QProcess::NotRunning) {
            m_program.kill();
            m_program.waitForFinished(10000);
        }
        QFile::remove(m_lockPath);
    }
    ProgramWithRobot(const ProgramWithRobot&) = delete;
    ProgramWithRobot& operator=(const ProgramWithRobot&) = delete;

    bool started() const { return m_started; }
    qint64 pid() const { return m_pid; } // kept once the program has ended
    QProcess& process() { return m_program; }
    RobotSimulator& robot() { return m_robot; }
    bool holdsThePort() const { return QFileInfo::exists(m_lockPath); }

private:
    RobotSimulator m_robot;
    QString m_lockPath;
    QProcess m_program;
    bool m_started = false;
    qint64 m_pid = 0;
};

// The program itself, with our robot on COM1, asked to end by a signal.
class ProgramEndedBySignal : public ::testing::TestWithParam<SignalCase> { };

TEST_P(ProgramEndedBySignal, ClosesThePortAndRemovesItsLock)
{
    const QTemporaryDir state; // nothing of the user's is offered or touched
    ProgramWithRobot program(state.path());
    ASSERT_TRUE(program.started()) << program.process().errorString().toStdString();
    ASSERT_TRUE(program.holdsThePort());

    ASSERT_EQ(::kill(static_cast<pid_t>(program.pid()), GetParam().number), 0);
    ASSERT_TRUE(program.process().waitForFinished(10000)) << "the program did not end";
    EXPECT_EQ(program.process().exitStatus(), QProcess::NormalExit) << "the program died of the signal";
    EXPECT_EQ(program.process().exitCode(), 0);
    EXPECT_FALSE(program.holdsThePort()) << "the port's lock was left behind";
    EXPECT_TRUE(program.robot().waitForHangUp(5s));
}

INSTANTIATE_TEST_SUITE_P(Signals, ProgramEndedBySignal, ::testing::ValuesIn(signalCases), signalCaseName);

// SIGTERM while the recovery folder's filesystem does not answer: the port
// and its lock go first, the copy is waited for a while only, and the
// program ends, saying why the copy is missing.
TEST(ProgramEndedBySignalWhileItsCopyStalls, LetsGoOfThePortFirstAndWaitsForTheCopyAWhileOnly)
{
    const QTemporaryDir state;
    ProgramWithRobot program(state.path());
    ASSERT_TRUE(program.started()) << program.process().errorString().toStdString();
    ASSERT_TRUE(program.holdsThePort());

    StoppedThread writer(program.pid(), "kinetar-copy");
    if (writer.refused())
        GTEST_SKIP() << "ptrace is not allowed here: the copy's writer cannot be held";
    ASSERT_TRUE(writer.stopped()) << "the copy's writer could not be held";
    ASSERT_EQ(::kill(static_cast<pid_t>(program.pid()), SIGTERM), 0);
    // The port goes while the copy still waits.
    EXPECT_TRUE(program.robot().waitForHangUp(5s));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !program.holdsThePort(); }, 5000)) << "the lock stayed";
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            writer.reapOnceEnded();
            return program.process().state() == QProcess::NotRunning;
        },
        20000))
        << "the program waited for the copy for good";
    EXPECT_EQ(program.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.process().exitCode(), 0);
    EXPECT_TRUE(program.process().readAll().contains("nie została zapisana w ciągu 2000 ms"));
}

// The program on a display of its own, where keys can be pressed as a user
// presses them, with our robot on COM1 and a folder of its own for what it
// keeps unsaved.
class ProgramOnDisplay : public ProgramWithRobot {
public:
    ProgramOnDisplay(const VirtualDisplay& display, const QString& stateHome)
        : ProgramWithRobot(stateHome, QStringLiteral("xcb"), display.name())
        , m_display(display)
    {
    }

    // The program's question box on screen, or an empty text.
    QString questionWindow() const
    {
        const QStringList shown = x11(QStringLiteral("xdotool"),
            { QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                QString::number(pid()) })
                                      .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString& window : shown) {
            const QString type = x11(
                QStringLiteral("xprop"), { QStringLiteral("-id"), window, QStringLiteral("_NET_WM_WINDOW_TYPE") });
            if (type.contains(QStringLiteral("_NET_WM_WINDOW_TYPE_DIALOG")))
                return window;
        }
        return {};
    }
    bool waitForQuestion(int timeout = 20000)
    {
        return QTest::qWaitFor([&] { return !questionWindow().isEmpty(); }, timeout);
    }
    // A key pressed on the question box, given the keyboard first.
    void answer(const QString& key)
    {
        const QString window = questionWindow();
        if (window.isEmpty())
            return;
        x11(QStringLiteral("xdotool"), { QStringLiteral("windowactivate"), QStringLiteral("--sync"), window });
        QTest::qWait(100); // Qt gives the box its focus once the window manager has activated it
        x11(QStringLiteral("xdotool"), { QStringLiteral("key"), key });
    }

private:
    QString x11(const QString& tool, const QStringList& arguments) const
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), m_display.name());
        process.setProcessEnvironment(environment);
        process.start(tool, arguments);
        process.waitForFinished(5000);
        return QString::fromLatin1(process.readAllStandardOutput());
    }

    const VirtualDisplay& m_display;
};

// Unsaved work when the system asks the program to end: it is written for
// the next start, and the program ends at once, the port let go, without a
// question no one may be there to answer. The next start offers it back.
class UnsavedWorkAtASignal : public ::testing::TestWithParam<SignalCase> {
protected:
    void SetUp() override
    {
        if (!display.ready())
            GTEST_SKIP() << display.reason().toStdString();
        ASSERT_TRUE(state.isValid());
        QDir().mkpath(folder);
    }

    QString file(const QString& key, const char* extension) const
    {
        return folder + QLatin1Char('/') + key + QLatin1String(extension);
    }
    QString fileOf(const ProgramOnDisplay& program, const char* extension) const
    {
        return file(QString::number(program.pid()), extension);
    }

    // Started, the program offers what an earlier one left; "Odzyskaj"
    // (the default button, Return) makes it this program's unsaved work,
    // kept under this program's process id.
    void recoverAtStart(ProgramOnDisplay& program, const QByteArray& sequence)
    {
        ASSERT_TRUE(program.started()) << program.process().readAll().toStdString();
        ASSERT_TRUE(program.waitForQuestion()) << "no question about the unsaved sequence";
        // A key that came before the box had the keyboard is pressed again
        // while the box is still there.
        const auto broughtBack = [&] { return readAll(fileOf(program, ".seq")) == sequence; };
        for (int attempt = 0; attempt < 5 && !broughtBack() && program.waitForQuestion(1000); ++attempt) {
            program.answer(QStringLiteral("Return"));
            if (QTest::qWaitFor(broughtBack, 2000))
                break;
        }
        ASSERT_TRUE(broughtBack()) << "not brought back";
    }

    VirtualDisplay display;
    QTemporaryDir state;
    const QString folder = state.filePath(QStringLiteral("kinetar"));
};

TEST_P(UnsavedWorkAtASignal, IsWrittenTheProgramEndsWithoutAskingAndTheNextStartOffersIt)
{
    // What a killed program left: "taniec.seq" with its last steps unsaved,
    // and the grid and unit of its song.
    const StepTable table = extremeTable();
    const QByteArray sequence = SequenceFile::encode(table, table.LastStep + 1);
    writeAll(file(QStringLiteral("4711"), ".seq"), sequence);
    writeAll(file(QStringLiteral("4711"), ".name"), "taniec.seq");
    SongCompanion song;
    song.tempoBpm = 120;
    song.firstBeatMs = 250;
    song.unit = StepUnit::HalfBeat;
    writeAll(file(QStringLiteral("4711"), ".kinetar"), song.encode());

    ProgramOnDisplay first(display, state.path());
    recoverAtStart(first, sequence);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFileInfo::exists(file(QStringLiteral("4711"), ".seq")); }, 5000));
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("4711"), ".kinetar")));
    EXPECT_EQ(SongCompanion::read(fileOf(first, ".kinetar")), song) << "the song was not brought back";
    ASSERT_TRUE(first.holdsThePort());

    ASSERT_EQ(::kill(static_cast<pid_t>(first.pid()), GetParam().number), 0);
    ASSERT_TRUE(first.process().waitForFinished(10000)) << "the program did not end: did it ask?";
    EXPECT_EQ(first.process().exitStatus(), QProcess::NormalExit) << "the program died of the signal";
    EXPECT_EQ(first.process().exitCode(), 0);
    EXPECT_FALSE(first.holdsThePort()) << "the port's lock was left behind";
    EXPECT_TRUE(first.robot().waitForHangUp(5s));
    EXPECT_EQ(readAll(fileOf(first, ".seq")), sequence);
    EXPECT_EQ(readAll(fileOf(first, ".name")), "taniec.seq");
    EXPECT_EQ(SongCompanion::read(fileOf(first, ".kinetar")), song);

    // The next start: offered, and brought back again.
    ProgramOnDisplay second(display, state.path());
    recoverAtStart(second, sequence);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFileInfo::exists(fileOf(first, ".seq")); }, 5000));
    EXPECT_EQ(readAll(fileOf(second, ".name")), "taniec.seq");
    EXPECT_EQ(SongCompanion::read(fileOf(second, ".kinetar")), song);
}

INSTANTIATE_TEST_SUITE_P(Signals, UnsavedWorkAtASignal, ::testing::ValuesIn(signalCases), signalCaseName);

// A thousand copies that killed programs left, and fewer descriptors allowed
// than that: the start offers them in one window, which Escape closes, and
// every copy stays for another start.
TEST_F(UnsavedWorkAtASignal, ManyLeftoversComeInOneWindowWithFewDescriptors)
{
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0700), 0);
    constexpr int Planted = 1100;
    const QByteArray sequence = SequenceFile::encode(extremeTable(), 3);
    for (int i = 0; i < Planted; ++i) {
        const QString key = QString::number(10000 + i);
        writeAll(file(key, ".seq"), sequence);
        writeAll(file(key, ".name"), key.toUtf8() + ".seq");
    }
    std::optional<ProgramOnDisplay> program;
    {
        // The program starts with fewer descriptors than copies; ours are as they were after.
        struct rlimit saved { };
        ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
        struct rlimit fewer = saved;
        fewer.rlim_cur = 256;
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &fewer), 0);
        const auto putBack = qScopeGuard([&] { ::setrlimit(RLIMIT_NOFILE, &saved); });
        program.emplace(display, state.path());
    }
    ASSERT_TRUE(program->started()) << program->process().readAll().toStdString();
    ASSERT_TRUE(program->waitForQuestion()) << "no window offered the copies";
    // A key that came before the window had the keyboard is pressed again.
    for (int attempt = 0; attempt < 5; ++attempt) {
        program->answer(QStringLiteral("Escape"));
        if (QTest::qWaitFor([&] { return program->questionWindow().isEmpty(); }, 2000))
            break;
    }
    EXPECT_TRUE(program->questionWindow().isEmpty()) << "the copies were offered one by one";
    EXPECT_FALSE(program->waitForQuestion(1000)) << "another window came";
    EXPECT_EQ(QDir(folder).entryList({ QStringLiteral("*.seq") }, QDir::Files).size(), Planted);
}

// Two SIGTERMs a moment apart: the second waits for the copy the first
// asked for, so the copy is whole and no temporary file is left.
TEST_F(UnsavedWorkAtASignal, ASecondSignalWaitsForTheCopy)
{
    const StepTable table = extremeTable();
    const QByteArray sequence = SequenceFile::encode(table, table.LastStep + 1);
    writeAll(file(QStringLiteral("4711"), ".seq"), sequence);
    writeAll(file(QStringLiteral("4711"), ".name"), "taniec.seq");
    ProgramOnDisplay program(display, state.path());
    recoverAtStart(program, sequence);
    const QString copy = fileOf(program, ".seq");
    const ino_t before = inodeOf(copy);

    StoppedThread writer(program.pid(), "kinetar-copy");
    if (writer.refused())
        GTEST_SKIP() << "ptrace is not allowed here: the copy's writer cannot be held";
    ASSERT_TRUE(writer.stopped()) << "the copy's writer could not be held";
    const auto pid = static_cast<pid_t>(program.pid());
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    QTest::qWait(1);
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    // A process that has ended is not reported while its held thread is not reaped.
    QTest::qWait(500);
    writer.reapOnceEnded();
    ASSERT_TRUE(writer.held()) << "the second signal did not wait for the copy";
    writer.resume();
    ASSERT_TRUE(program.process().waitForFinished(10000)) << "the program did not end";
    EXPECT_FALSE(program.holdsThePort()) << "the port's lock was left behind";
    EXPECT_NE(inodeOf(copy), before) << "the copy was not written again";
    EXPECT_EQ(readAll(copy), sequence);
    EXPECT_EQ(readAll(fileOf(program, ".name")), "taniec.seq");
    EXPECT_EQ(
        QDir(folder).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".kinetar-save-")), QStringList {});
}

} // namespace
