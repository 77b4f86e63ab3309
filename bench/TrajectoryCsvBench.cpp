// SPDX-License-Identifier: GPL-3.0-or-later
// Writing the playback of a full table as CSV to a file: 1023 moves of the
// longest step time, 2,611,200 ticks. Time and peak memory of the streaming
// writer, beside two references measured in the same run:
// - the same number of bytes of a fixed buffer written in the same chunks
//   (what the file system costs, without any formatting);
// - the same writer into memory first, then the whole text in one write
//   (what streaming saves).
// Each run is a fresh process, so each has its own peak memory. The files go
// to the page cache (no fsync), the same for all three.
//   bench_trajectory_csv [runs] [directory]
#include "model/TrajectoryCsv.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int LastStep = 1023;
constexpr std::int32_t LongestTime = 255;

std::uint16_t poseOf(std::int32_t step, std::size_t channel)
{
    return static_cast<std::uint16_t>((step * 37 + static_cast<std::int32_t>(channel) * 61) % 512);
}

// The rows of the playback, computed as they are asked for: step 1 lasts
// Time x 20 ticks, every later step Time x 10, positions move linearly. The
// two tick counts are constants, so that the divisions cost little beside
// the writer measured.
class FullPlayback {
public:
    bool next(TrajectoryRow& row)
    {
        if (m_tickInStep == ticksOf(m_step)) {
            if (m_step == LastStep)
                return false;
            ++m_step;
            m_tickInStep = 0;
        }
        ++m_tickInStep;
        ++m_tick;
        row.tick = m_tick;
        row.step = m_step;
        for (std::size_t k = 0; k < row.positions.size(); ++k) {
            const std::int32_t from = poseOf(m_step - 1, k);
            const std::int32_t moved = (poseOf(m_step, k) - from) * m_tickInStep;
            row.positions[k]
                = static_cast<std::uint16_t>(from + (m_step == 1 ? moved / ticksOf(1) : moved / ticksOf(2)));
        }
        return true;
    }

private:
    static constexpr std::int32_t ticksOf(std::int32_t step) { return LongestTime * (step == 1 ? 20 : 10); }

    std::int32_t m_step = 1;
    std::int32_t m_tickInStep = 0;
    std::int32_t m_tick = 0;
};

// Writes the rows as the export does: into the writer, from a loop of its own.
qint64 writeFullPlayback(QIODevice& sink)
{
    TrajectoryCsv::Writer writer(sink);
    FullPlayback playback;
    TrajectoryRow row;
    while (playback.next(row))
        writer.add(row);
    return writer.finish();
}

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::exit(1);
}

// One measured write in this process; prints the bytes written and the time.
int child(const std::string& variant, const QString& path, qint64 referenceBytes)
{
    const auto start = std::chrono::steady_clock::now();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        fail("cannot create the output file");
    if (variant == "stream") {
        writeFullPlayback(file);
    } else if (variant == "fixed") {
        const QByteArray chunk(TrajectoryCsv::ChunkSize, 'x');
        for (qint64 left = referenceBytes; left > 0; left -= chunk.size()) {
            const qint64 size = std::min<qint64>(left, chunk.size());
            if (file.write(chunk.constData(), size) != size)
                fail("write failed");
        }
    } else if (variant == "whole") {
        QBuffer memory;
        memory.open(QIODevice::WriteOnly);
        writeFullPlayback(memory);
        if (file.write(memory.data()) != memory.data().size())
            fail("write failed");
    } else {
        fail("unknown variant");
    }
    file.close();
    const double millis = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("%lld %.3f\n", static_cast<long long>(QFile(path).size()), millis);
    return 0;
}

struct Run {
    qint64 bytes = 0;
    double millis = 0;
    double cpuMillis = 0;
    long maxRssKiB = 0;
};

Run runChild(const char* self, const std::string& variant, const QString& path, qint64 referenceBytes)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        fail("pipe failed");
    const std::string pathText = path.toStdString();
    const std::string bytesText = std::to_string(referenceBytes);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        close(pipeFds[0]);
        execl(self, self, "--child", variant.c_str(), pathText.c_str(), bytesText.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeFds[1]);
    char text[128] = {};
    std::size_t used = 0;
    for (ssize_t got; used < sizeof text - 1 && (got = read(pipeFds[0], text + used, sizeof text - 1 - used)) > 0;)
        used += static_cast<std::size_t>(got);
    close(pipeFds[0]);
    int status = 0;
    rusage usage {};
    wait4(pid, &status, 0, &usage);
    Run run;
    long long bytes = 0;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || std::sscanf(text, "%lld %lf", &bytes, &run.millis) != 2)
        fail("a measured run failed");
    run.bytes = bytes;
    run.cpuMillis = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    run.maxRssKiB = usage.ru_maxrss;
    QFile::remove(path);
    return run;
}

struct Summary {
    qint64 bytes = 0;
    double medianMillis = 0;
    double minMillis = 0;
    double medianCpuMillis = 0;
    long maxRssKiB = 0;
};

Summary measure(const char* self, const std::string& variant, const QString& path, qint64 referenceBytes, int runs)
{
    std::vector<double> times;
    std::vector<double> cpu;
    Summary summary;
    for (int i = 0; i < runs; ++i) {
        const Run run = runChild(self, variant, path, referenceBytes);
        times.push_back(run.millis);
        cpu.push_back(run.cpuMillis);
        summary.bytes = run.bytes;
        summary.maxRssKiB = std::max(summary.maxRssKiB, run.maxRssKiB);
    }
    std::sort(times.begin(), times.end());
    std::sort(cpu.begin(), cpu.end());
    summary.medianMillis = times[times.size() / 2];
    summary.minMillis = times.front();
    summary.medianCpuMillis = cpu[cpu.size() / 2];
    return summary;
}

void print(const char* name, const Summary& s)
{
    const double megabytes = static_cast<double>(s.bytes) / 1e6;
    std::printf("%-34s %9.1f %10.1f %10.1f %10.1f %9.0f %12.1f\n", name, megabytes, s.medianMillis, s.minMillis,
        s.medianCpuMillis, megabytes / (s.medianMillis / 1e3), static_cast<double>(s.maxRssKiB) / 1024.0);
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc == 5 && std::strcmp(argv[1], "--child") == 0)
        return child(argv[2], QString::fromLocal8Bit(argv[3]), std::atoll(argv[4]));

    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const QString parent = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QDir::tempPath();
    QTemporaryDir dir(parent + QStringLiteral("/bench_trajectory_csv-XXXXXX"));
    if (!dir.isValid())
        fail("cannot create a temporary directory");
    const QString path = dir.filePath(QStringLiteral("trajectory.csv"));
    char self[4096] = {};
    if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0)
        fail("cannot find this program");

    // The streaming writer first: its size is the reference's size.
    const Summary stream = measure(self, "stream", path, 0, runs);
    const Summary fixed = measure(self, "fixed", path, stream.bytes, runs);
    const Summary whole = measure(self, "whole", path, 0, runs);

    std::printf("Trajectory CSV of a full table (%d runs each, into %s)\n", runs, qPrintable(parent));
    std::printf(
        "%-34s %9s %10s %10s %10s %9s %12s\n", "", "MB", "median ms", "min ms", "CPU ms", "MB/s", "peak RSS MiB");
    print("fixed buffer, same bytes (ref.)", fixed);
    print("trajectory CSV, streamed", stream);
    print("trajectory CSV, whole text first", whole);
    return 0;
}
