// SPDX-License-Identifier: GPL-3.0-or-later
// A robot of our own for trying Kinetar without one:
//   kinetar-robosim [--rate REQUESTS_PER_SECOND] [--count REQUESTS] [--link PATH]
// It makes a pseudo-terminal and prints its path; start Kinetar with
// KINETAR_COM1 set to that path. With --link, a symbolic link at PATH leads
// to it, a name that stays the same from run to run; the link goes when the
// simulator ends (Ctrl-C, SIGTERM and SIGHUP included). Once the program opens the port the robot
// says "A", then sends request bytes at the chosen rate and prints every
// frame it gets back, flagging any reply that is not a well-formed frame.
#include "FrameCheck.h"
#include "RobotSimulator.h"

#include <QFile>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

struct Options {
    double rate = 10.0; // request bytes per second
    long count = 0; // 0: until interrupted
    const char* link = nullptr; // a symbolic link to the terminal, made and removed
};

constexpr char RequestByte = 'R';
constexpr auto QuietGap = 20ms; // a 21-byte frame takes 12 ms at 19200 baud

void usage(const char* program)
{
    std::fprintf(stderr,
        "usage: %s [--rate REQUESTS_PER_SECOND (0.1..1000, default 10)] [--count REQUESTS (default: run until "
        "Ctrl-C)] [--link PATH (a symbolic link to the terminal, removed at the end)]\n",
        program);
}

std::optional<Options> parse(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--rate") == 0 && hasValue) {
            options.rate = std::strtod(argv[++i], nullptr);
            if (!(options.rate >= 0.1 && options.rate <= 1000))
                return std::nullopt;
        } else if (std::strcmp(argv[i], "--link") == 0 && hasValue && argv[i + 1][0] != '\0') {
            options.link = argv[++i];
        } else if (std::strcmp(argv[i], "--count") == 0 && hasValue) {
            options.count = std::strtol(argv[++i], nullptr, 10);
            if (options.count < 0)
                return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    return options;
}

// The link's name and the terminal it leads to, for the signal handler.
char linkPath[4096];
char linkTarget[4096];

// Removes the link only while it is still ours: leads where we made it lead.
void removeLink()
{
    if (linkPath[0] == '\0')
        return;
    char target[sizeof linkTarget];
    const ssize_t length = ::readlink(linkPath, target, sizeof target - 1);
    if (length >= 0) {
        target[length] = '\0';
        if (std::strcmp(target, linkTarget) == 0)
            ::unlink(linkPath);
    }
    linkPath[0] = '\0';
}

void endOnSignal(int signal)
{
    // Only what a signal handler may do: readlink, unlink, then the
    // default action, so that the shell sees how we ended.
    removeLink();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// A link at path to the terminal. An existing link (left by a simulator that
// was killed) is replaced; anything else under the name is left alone.
bool makeLink(const char* path, const QString& device)
{
    const QByteArray target = QFile::encodeName(device);
    if (std::strlen(path) >= sizeof linkPath || static_cast<std::size_t>(target.size()) >= sizeof linkTarget)
        return false;
    struct stat existing { };
    if (::lstat(path, &existing) == 0) {
        if (!S_ISLNK(existing.st_mode)) {
            std::fprintf(stderr, "kinetar-robosim: %s exists and is not a symbolic link; left alone\n", path);
            return false;
        }
        ::unlink(path);
    }
    std::strcpy(linkTarget, target.constData());
    if (::symlink(linkTarget, path) != 0) {
        std::fprintf(stderr, "kinetar-robosim: cannot make the link %s: %s\n", path, std::strerror(errno));
        return false;
    }
    std::strcpy(linkPath, path);
    for (const int signal : { SIGINT, SIGTERM, SIGHUP })
        std::signal(signal, endOnSignal);
    return true;
}

// The link goes on every way out of main.
struct LinkRemover {
    ~LinkRemover() { removeLink(); }
};

void print(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

class Session {
public:
    Session(RobotSimulator& robot, const Options& options)
        : m_robot(robot)
        , m_options(options)
        , m_period(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / options.rate)))
    {
    }

    ~Session()
    {
        print(QStringLiteral("%1 request bytes sent, %2 frames and %3 bad replies received")
                  .arg(m_requests)
                  .arg(m_replies - m_bad)
                  .arg(m_bad));
    }

    // Talks to the program until it lets go of the port or the count is reached.
    // True when the count was reached.
    bool run()
    {
        auto nextRequest = Clock::now();
        while (m_robot.programAttached()) {
            const auto now = Clock::now();
            if (now >= nextRequest && !countReached()) {
                m_robot.send(QByteArray(1, RequestByte));
                ++m_requests;
                nextRequest += m_period;
            }
            auto until = nextRequest;
            if (!m_pending.isEmpty())
                until = std::min(until, m_lastByte + QuietGap);
            const QByteArray bytes
                = m_robot.readAvailable(std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()));
            if (!bytes.isEmpty()) {
                m_pending += bytes;
                m_lastByte = Clock::now();
            } else if (!m_pending.isEmpty() && Clock::now() >= m_lastByte + QuietGap) {
                report();
            }
            if (countReached() && m_pending.isEmpty() && Clock::now() >= nextRequest)
                return true;
        }
        if (m_robot.exclusiveFlagsCleared() > m_flagsCleared)
            print(QStringLiteral("The program went away leaving the terminal's exclusive flag set: cleared it"));
        report();
        return false;
    }

private:
    bool countReached() const { return m_options.count > 0 && m_requests >= m_options.count; }

    void report()
    {
        if (m_pending.isEmpty())
            return;
        for (const ReplyCheck& reply : CheckReply(m_pending)) {
            ++m_replies;
            m_bad += reply.wellFormed ? 0 : 1;
            print(
                QStringLiteral("#%1 (after %2 requests) %3").arg(m_replies).arg(m_requests).arg(DescribeReply(reply)));
        }
        m_pending.clear();
    }

    RobotSimulator& m_robot;
    Options m_options;
    Clock::duration m_period;
    QByteArray m_pending;
    Clock::time_point m_lastByte;
    long m_requests = 0;
    long m_replies = 0;
    long m_bad = 0;
    int m_flagsCleared = m_robot.exclusiveFlagsCleared();
};

} // namespace

int main(int argc, char** argv)
{
    const std::optional<Options> options = parse(argc, argv);
    if (!options) {
        usage(argv[0]);
        return 2;
    }
    try {
        RobotSimulator robot;
        const LinkRemover linkRemover;
        if (options->link && !makeLink(options->link, robot.devicePath()))
            return 1;
        print(QStringLiteral("Robot simulator on %1").arg(robot.devicePath()));
        const QString name = options->link ? QFile::decodeName(options->link) : robot.devicePath();
        if (options->link)
            print(QStringLiteral("Linked from %1").arg(name));
        print(QStringLiteral("Start Kinetar with KINETAR_COM1=%1 in its environment").arg(name));
        for (;;) {
            print(QStringLiteral("Waiting for the program to open the port..."));
            while (!robot.announce(1000ms)) { }
            print(QStringLiteral("Port opened; sent \"A\", now %1 request bytes a second "
                                 "(the program answers once a slider has moved)")
                      .arg(options->rate));
            Session session(robot, *options);
            if (session.run())
                return 0;
            print(QStringLiteral("The program closed the port."));
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "kinetar-robosim: %s\n", error.what());
        return 1;
    }
}
