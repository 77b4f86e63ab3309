// Time from process start to the main window's first paint, and peak memory,
// for the program beside two references started the same way, one after the
// other in each round so that a busy machine weighs on all three alike:
//   label    a bare Qt window showing one label in a pixel-sized sans-serif
//            font: what any program with text pays (the goal is 1.2 times it);
//   minimal  a bare QMainWindow without text.
//   bench_startup [runs]   (run with QT_QPA_PLATFORM=offscreen or a display)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <chrono>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Run {
    double millis;
    long maxRssKiB;
};

Run runOnce(const std::string& program)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        std::exit(1);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        close(pipeFds[0]);
        // Qt's notes on the platform would bury the figures.
        if (const int quiet = open("/dev/null", O_WRONLY); quiet >= 0)
            dup2(quiet, STDERR_FILENO);
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeFds[1]);
    char byte = 0;
    const bool shown = read(pipeFds[0], &byte, 1) == 1;
    const auto end = std::chrono::steady_clock::now();
    close(pipeFds[0]);
    int status = 0;
    rusage usage {};
    wait4(child, &status, 0, &usage);
    if (!shown) {
        std::fprintf(stderr, "%s never showed its window\n", program.c_str());
        std::exit(1);
    }
    return { std::chrono::duration<double, std::milli>(end - start).count(), usage.ru_maxrss };
}

struct Summary {
    double medianMillis;
    double minMillis;
    long maxRssKiB;
};

Summary summaryOf(std::vector<Run> runs)
{
    std::vector<double> times;
    long rss = 0;
    for (const Run& run : runs) {
        times.push_back(run.millis);
        rss = std::max(rss, run.maxRssKiB);
    }
    std::sort(times.begin(), times.end());
    return { times[times.size() / 2], times.front(), rss };
}

} // namespace

int main(int argc, char* argv[])
{
    const int runs = std::max(1, argc > 1 ? std::atoi(argv[1]) : 20);
    const std::string dir = [&] {
        std::string self = argv[0];
        const auto slash = self.rfind('/');
        return slash == std::string::npos ? std::string(".") : self.substr(0, slash);
    }();
    setenv("KINETAR_COM1", "/nonexistent/kinetar-com1", 1); // no port search delay, no device touched
    setenv("KINETAR_COM2", "/nonexistent/kinetar-com2", 1);
    const std::string programs[]
        = { dir + "/bench_startup_kinetar", dir + "/bench_startup_label", dir + "/bench_startup_minimal" };
    std::vector<Run> results[std::size(programs)];
    for (const std::string& program : programs)
        runOnce(program); // warm the file cache
    for (int round = 0; round < runs; ++round) {
        for (std::size_t i = 0; i < std::size(programs); ++i)
            results[i].push_back(runOnce(programs[i]));
    }
    const Summary kinetar = summaryOf(results[0]);
    const Summary label = summaryOf(results[1]);
    const Summary minimal = summaryOf(results[2]);
    const auto print = [](const char* name, const Summary& summary) {
        std::printf("%-22s median %6.1f ms (min %6.1f), peak RSS %6ld KiB\n", name, summary.medianMillis,
            summary.minMillis, summary.maxRssKiB);
    };
    std::printf("runs: %d, time to the first paint\n", runs);
    print("kinetar main window:", kinetar);
    print("label window:", label);
    print("bare QMainWindow:", minimal);
    const auto ratios = [&](const char* name, const Summary& reference) {
        std::printf("kinetar / %-8s time %.2f, memory %.2f\n", name, kinetar.medianMillis / reference.medianMillis,
            static_cast<double>(kinetar.maxRssKiB) / static_cast<double>(reference.maxRssKiB));
    };
    ratios("label:", label);
    ratios("bare:", minimal);
    return 0;
}
