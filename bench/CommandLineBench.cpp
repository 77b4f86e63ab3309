// SPDX-License-Identifier: GPL-3.0-or-later
// `kinetar` without a window, each figure beside a reference of the same run:
// - `export --format trajectory` of a full table to a file, beside writing
//   the same bytes to a file of the same folder, synced as the export's are
//   (goal: at most 1.5x);
// - `info` on a one-step file, beside `kinetar --version` and /bin/true
//   (goal: start-up within 2x --version);
// - `play`'s reply from the robot's request to the frame's last byte on a
//   pseudo-terminal, beside the window program's reply and the pty's own
//   round trip (goal: p99 at most 2 ms).
//   bench_command_line [requests (default 300)]
#include "BenchMeasures.h"
#include "BenchSupport.h"
#include "model/SequenceFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <string>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Runs a program to its end, its output thrown away; the wall time in ms.
double runMillis(const std::vector<std::string>& command)
{
    std::vector<char*> argv;
    for (const std::string& argument : command)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const auto start = Clock::now();
    pid_t child = 0;
    if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "cannot start %s\n", argv[0]);
        std::exit(1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    const auto end = Clock::now();
    posix_spawn_file_actions_destroy(&actions);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed\n", argv[0]);
        std::exit(1);
    }
    return std::chrono::duration<double, std::milli>(end - start).count();
}

struct Spread {
    double median, p90;
};

Spread spreadOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return { percentile(values, 0.5), percentile(values, 0.9) };
}

void writeSynced(const QString& path, const QByteArray& bytes)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    qsizetype done = 0;
    while (fd >= 0 && done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.constData() + done, static_cast<std::size_t>(bytes.size() - done));
        if (written <= 0)
            break;
        done += written;
    }
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// The robot's requests at random moments over a 60 ms spread, each timed to
// the 21st byte of its reply; the waits in ms, sorted.
std::vector<double> requestTimes(RobotSimulator& robot, int requests)
{
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> pause(0, 60);
    std::vector<double> waits;
    for (int i = 0; i < requests; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
        const auto sent = Clock::now();
        robot.send("R");
        QByteArray reply;
        while (reply.size() < 21 && Clock::now() - sent < 2s)
            reply += robot.readAvailable(100ms);
        waits.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
    }
    std::sort(waits.begin(), waits.end());
    return waits;
}

void printWaits(const char* what, const std::vector<double>& waits)
{
    std::printf("  %-34s p50 %7.3f ms, p99 %7.3f ms, max %7.3f ms\n", what, percentile(waits, 0.5),
        percentile(waits, 0.99), waits.back());
}

// A pty's own round trip: a thread at the device end answers every byte with 21.
std::vector<double> ptyRoundTrips(int requests)
{
    RobotSimulator robot;
    const int device = ::open(QFile::encodeName(robot.devicePath()).constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios settings {};
    tcgetattr(device, &settings);
    cfmakeraw(&settings);
    tcsetattr(device, TCSANOW, &settings);
    std::atomic<bool> stop { false };
    std::thread answerer([&] {
        const QByteArray frame(21, 'P');
        char byte;
        while (!stop && ::read(device, &byte, 1) == 1)
            (void)!::write(device, frame.constData(), 21);
    });
    std::vector<double> waits = requestTimes(robot, requests);
    stop = true;
    robot.send("R"); // lets the answerer see the stop
    answerer.join();
    ::close(device);
    return waits;
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    const int requests = argc > 1 ? std::max(10, std::atoi(argv[1])) : 300;
    const std::string kinetar = KINETAR_PROGRAM;
    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/bench-command-line-XXXXXX"));
    const auto at = [&](const char* name) { return dir.filePath(QString::fromLatin1(name)).toStdString(); };

    // The export of a full table: some 100 MB of text.
    SequenceFile::save(QString::fromStdString(at("full.seq")), fullWaveTable());
    std::vector<double> exports, plainWrites;
    QByteArray bytes;
    for (int round = 0; round < 3; ++round) {
        exports.push_back(
            runMillis({ kinetar, "export", "--format", "trajectory", at("full.seq"), "-o", at("full.csv") }));
        if (bytes.isEmpty()) {
            QFile written(QString::fromStdString(at("full.csv")));
            written.open(QIODevice::ReadOnly);
            bytes = written.readAll();
        }
        plainWrites.push_back(millisOf([&] { writeSynced(QString::fromStdString(at("plain.csv")), bytes); }));
    }
    const Spread exported = spreadOf(exports), plain = spreadOf(plainWrites);
    std::printf("export --format trajectory of a full table (%.1f MB), median of 3:\n", bytes.size() / 1e6);
    std::printf("  kinetar export                     %8.1f ms\n", exported.median);
    std::printf("  plain write of the same bytes      %8.1f ms  (%.2fx; goal <= 1.5x)\n", plain.median,
        exported.median / plain.median);

    // Start-up.
    StepTable one;
    SequenceFile::save(QString::fromStdString(at("one.seq")), one);
    std::vector<double> infos, versions, trues;
    for (int round = 0; round < 30; ++round) {
        infos.push_back(runMillis({ kinetar, "info", at("one.seq") }));
        versions.push_back(runMillis({ kinetar, "--version" }));
        trues.push_back(runMillis({ "/bin/true" }));
    }
    const Spread info = spreadOf(infos), version = spreadOf(versions), none = spreadOf(trues);
    std::printf("start-up to exit, median (p90) of 30:\n");
    std::printf("  kinetar info one-step.seq          %6.2f ms (%6.2f)  %.2fx --version (goal <= 2x)\n", info.median,
        info.p90, info.median / version.median);
    std::printf("  kinetar --version                  %6.2f ms (%6.2f)\n", version.median, version.p90);
    std::printf("  /bin/true                          %6.2f ms (%6.2f)\n", none.median, none.p90);

    // Replies.
    std::printf("reply from request to the frame's last byte, %d requests each:\n", requests);
    {
        SequenceFile::save(QString::fromStdString(at("play.seq")), fullWaveTable());
        RobotSimulator robot;
        const std::string port = robot.devicePath().toStdString();
        std::vector<char*> playArgv;
        std::vector<std::string> command { kinetar, "play", at("play.seq"), "--port", port, "--loop" };
        for (std::string& argument : command)
            playArgv.push_back(argument.data());
        playArgv.push_back(nullptr);
        pid_t player = 0;
        posix_spawn(&player, playArgv[0], nullptr, nullptr, playArgv.data(), environ);
        robot.waitForProgram(10s);
        std::this_thread::sleep_for(50ms); // its open discards what is pending
        printWaits("kinetar play", requestTimes(robot, requests));
        ::kill(player, SIGINT);
        waitpid(player, nullptr, 0);
    }
    {
        ProgramWithRobot program;
        program.core.editor.ScrollBar3.setPosition(300);
        std::vector<double> waits;
        std::thread robotSide([&] {
            waits = requestTimes(program.robot, requests);
            QTimer::singleShot(0, &app, &QCoreApplication::quit);
        });
        QApplication::exec();
        robotSide.join();
        printWaits("the window program, quiet", waits);
    }
    printWaits("the pty's own round trip", ptyRoundTrips(requests));
    std::printf("  (goal: kinetar play p99 <= 2 ms)\n");
    return 0;
}
