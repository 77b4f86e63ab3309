// SPDX-License-Identifier: GPL-3.0-or-later
// The program started in a child process where it finds no display.
#include "app/DisplayFailureGuard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QLoggingCategory>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

namespace {

// Runs the program as a child process and checks how it ends with and without a usable display,
// then checks DisplayFailureGuard inside the test process. Each row of noDisplayCases sets the
// display variables for one run, which must end with status 1 and a single line of error output.
// The run on Qt's offscreen platform must end with status 0. The guard's test installs recordSaid,
// which appends to s_said, before it creates the guard, so the held messages have a handler to go
// to.
struct NoDisplayCase {
    const char* name;
    const char* display; // DISPLAY; "" for none
    const char* waylandDisplay; // WAYLAND_DISPLAY; "" for none
    const char* platform; // QT_QPA_PLATFORM; "" for none
    const char* reason; // a part of the line
};

// No X server listens on display 4711 (checked below), and no Wayland
// compositor on a socket named so.
const NoDisplayCase noDisplayCases[] = {
    { "NothingSet", "", "", "", "no display to show the window on (DISPLAY is not set)" },
    { "DisplayNobodyServes", ":4711", "", "", "the display \":4711\" (DISPLAY) cannot be opened" },
    { "WaylandDisplayNobodyServes", "", "kinetar-test-no-wayland", "",
        "the Wayland display \"kinetar-test-no-wayland\" (WAYLAND_DISPLAY) cannot be opened" },
    { "XcbAskedForWithoutDisplay", "", "", "xcb", "(DISPLAY is not set)" },
};

void PrintTo(const NoDisplayCase& c, std::ostream* out)
{
    *out << c.name;
}

class ProgramWithoutDisplay : public ::testing::TestWithParam<NoDisplayCase> { };

TEST_P(ProgramWithoutDisplay, SaysHowToGetOneOnOneLineAndEndsWithStatus1)
{
    // A server's local socket would sit at this path; were it there, the case for display 4711
    // would prove nothing, so the test ends here.
    ASSERT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X4711")));
    const NoDisplayCase& c = GetParam();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The child would otherwise inherit the tester's session, where a working display would let it
    // start. Qt also reads XDG_SESSION_TYPE when it chooses a platform.
    for (const char* name : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE" })
        environment.remove(QLatin1String(name));
    // An empty value leaves the variable unset, which is not the same as set to an empty string.
    const auto setUnlessEmpty = [&](const char* name, const char* value) {
        if (*value)
            environment.insert(QLatin1String(name), QLatin1String(value));
    };
    setUnlessEmpty("DISPLAY", c.display);
    setUnlessEmpty("WAYLAND_DISPLAY", c.waylandDisplay);
    setUnlessEmpty("QT_QPA_PLATFORM", c.platform);
    // Were it to start after all, no port of this machine is touched.
    environment.insert(QStringLiteral("KINETAR_COM1"), QStringLiteral("/nonexistent/kinetar-com1"));
    environment.insert(QStringLiteral("KINETAR_COM2"), QStringLiteral("/nonexistent/kinetar-com2"));
    environment.insert(QStringLiteral("KINETAR_EXIT_WHEN_SHOWN"), QStringLiteral("1"));

    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(KINETAR_PROGRAM), { QStringLiteral("taniec.seq") });
    // Also false when the program cannot be started. The ASSERT ends the test, since the exit code
    // means nothing before the end.
    ASSERT_TRUE(program.waitForFinished(30000)) << "the program did not end";
    const QString standardError = QString::fromLocal8Bit(program.readAllStandardError());
    // exitCode() is valid only after a normal exit, and Qt itself aborts when it finds no platform
    // plugin it can use.
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << "it died of a signal: " << standardError.toStdString();
    EXPECT_EQ(program.exitCode(), 1);
    EXPECT_TRUE(program.readAllStandardOutput().isEmpty());
    EXPECT_TRUE(standardError.startsWith(QLatin1String("kinetar: ")));
    EXPECT_TRUE(standardError.contains(QLatin1String(c.reason))) << standardError.toStdString();
    EXPECT_TRUE(standardError.contains(QLatin1String("xvfb-run kinetar"))) << standardError.toStdString();
    // With the check that the text ends in a newline, this allows exactly one line: a warning of
    // Qt's own beside it fails the test.
    EXPECT_EQ(standardError.count(QLatin1Char('\n')), 1) << standardError.toStdString();
    EXPECT_TRUE(standardError.endsWith(QLatin1Char('\n')));
}

INSTANTIATE_TEST_SUITE_P(Environments, ProgramWithoutDisplay, ::testing::ValuesIn(noDisplayCases),
    [](const auto& info) { return std::string(info.param.name); });

// A program that starts normally says what it was about to say anyway.
TEST(ProgramWithDisplay, Starts)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("KINETAR_COM1"), QStringLiteral("/nonexistent/kinetar-com1"));
    environment.insert(QStringLiteral("KINETAR_COM2"), QStringLiteral("/nonexistent/kinetar-com2"));
    environment.insert(QStringLiteral("KINETAR_EXIT_WHEN_SHOWN"), QStringLiteral("1"));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(KINETAR_PROGRAM), {});
    ASSERT_TRUE(program.waitForFinished(30000)) << "the program did not end";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
}

// `kinetar` becomes the window or command program found beside its own file, never
// one that a link's folder, argv[0] or PATH would lead to: here a planted
// program that ends with status 3 stands at each of those places.
TEST(ProgramWithDisplay, StartsTheWindowProgramBesideItsOwnFile)
{
    QTemporaryDir planted;
    ASSERT_TRUE(planted.isValid());
    const QString fake = QStringLiteral("#!/bin/sh\nexit 3\n");
    ASSERT_TRUE(QDir(planted.path()).mkpath(QStringLiteral("bin")));
    ASSERT_TRUE(QDir(planted.path()).mkpath(QStringLiteral("libexec/kinetar/command")));
    for (const char* name : { "libexec/kinetar/kinetar", "libexec/kinetar/command/kinetar", "kinetar" }) {
        QFile script(planted.filePath(QLatin1String(name)));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(fake.toUtf8());
        script.close();
        ASSERT_TRUE(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    const QString link = planted.filePath(QStringLiteral("bin/kinetar"));
    ASSERT_TRUE(QFile::link(QStringLiteral(KINETAR_PROGRAM), link));

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("KINETAR_COM1"), QStringLiteral("/nonexistent/kinetar-com1"));
    environment.insert(QStringLiteral("KINETAR_COM2"), QStringLiteral("/nonexistent/kinetar-com2"));
    environment.insert(QStringLiteral("KINETAR_EXIT_WHEN_SHOWN"), QStringLiteral("1"));
    environment.insert(QStringLiteral("PATH"), planted.path() + QStringLiteral(":/usr/bin:/bin"));
    // Straight to the window program, and through the command program ("--").
    for (const QStringList& arguments : { QStringList {}, QStringList { QStringLiteral("--") } }) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        QProcess program;
        program.setProcessEnvironment(environment);
        program.setWorkingDirectory(planted.path());
        program.start(link, arguments);
        ASSERT_TRUE(program.waitForFinished(30000)) << "the program did not end";
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    }
}

// A FIFO under the settings file's name: read as QSettings reads, it would
// hold the start before any window for good. The program starts with its
// defaults and says so in one line.
TEST(ProgramWithDisplay, StartsWithDefaultsOverAFifoUnderTheSettingsName)
{
    const QTemporaryDir config;
    ASSERT_TRUE(QDir().mkpath(config.filePath(QStringLiteral("Kinetar"))));
    const QString settings = config.filePath(QStringLiteral("Kinetar/Kinetar.conf"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(settings).constData(), 0600), 0);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("KINETAR_COM1"), QStringLiteral("/nonexistent/kinetar-com1"));
    environment.insert(QStringLiteral("KINETAR_COM2"), QStringLiteral("/nonexistent/kinetar-com2"));
    environment.insert(QStringLiteral("KINETAR_EXIT_WHEN_SHOWN"), QStringLiteral("1"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(KINETAR_PROGRAM), {});
    const bool ended = program.waitForFinished(30000);
    if (!ended) {
        program.kill();
        program.waitForFinished(5000);
    }
    ASSERT_TRUE(ended) << "the start waited on the FIFO";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    const QString said = QString::fromLocal8Bit(program.readAllStandardError());
    EXPECT_EQ(said.count(QStringLiteral("kinetar: plik ustawień „%1” pominięty").arg(settings)), 1)
        << said.toStdString();
    struct stat status { };
    ASSERT_EQ(::lstat(QFile::encodeName(settings).constData(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode)) << "the FIFO was replaced although nothing was set";
}

struct Said {
    QtMsgType type;
    QByteArray category;
    QString text;
};
// At file scope because a Qt message handler is a plain function pointer and carries no data of
// its own.
QList<Said> s_said;

void recordSaid(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    // The context holds bare pointers that need not outlive the call, so the category is copied.
    s_said.append({ type, QByteArray(context.category), text });
}

Q_LOGGING_CATEGORY(testCategory, "kinetar.test")

// Held while the guard lives, then handed on in order with their kind and
// category; the handler that was there before is back.
TEST(DisplayFailureGuard, HoldsQtsMessagesThenHandsThemOn)
{
    s_said.clear();
    const QtMessageHandler before = qInstallMessageHandler(recordSaid);
    {
        const DisplayFailureGuard guard;
        qWarning("first");
        qCInfo(testCategory) << "second";
        EXPECT_TRUE(s_said.isEmpty());
    }
    ASSERT_EQ(s_said.size(), 2);
    EXPECT_EQ(s_said[0].type, QtWarningMsg);
    EXPECT_EQ(s_said[0].text, QStringLiteral("first"));
    EXPECT_EQ(s_said[1].type, QtInfoMsg);
    EXPECT_EQ(s_said[1].category, QByteArray("kinetar.test"));
    EXPECT_EQ(s_said[1].text, QStringLiteral("second"));
    qWarning("third");
    EXPECT_EQ(s_said.size(), 3);
    // The call returns the handler it replaces, so it restores the old one and shows that the
    // guard had put recordSaid back.
    EXPECT_EQ(qInstallMessageHandler(before), &recordSaid);
}

} // namespace
