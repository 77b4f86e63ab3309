// Time from process start to the main window shown, and peak memory, for the
// program's main window beside a minimal Qt window built the same way.
//   bench_startup [runs]   (run with QT_QPA_PLATFORM=offscreen or a display)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <chrono>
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

Summary measure(const std::string& program, int runs)
{
    std::vector<double> times;
    long rss = 0;
    runOnce(program); // warm the file cache
    for (int i = 0; i < runs; ++i) {
        const Run run = runOnce(program);
        times.push_back(run.millis);
        rss = std::max(rss, run.maxRssKiB);
    }
    std::sort(times.begin(), times.end());
    return { times[times.size() / 2], times.front(), rss };
}

} // namespace

int main(int argc, char* argv[])
{
    const int runs = argc > 1 ? std::atoi(argv[1]) : 20;
    const std::string dir = [&] {
        std::string self = argv[0];
        const auto slash = self.rfind('/');
        return slash == std::string::npos ? std::string(".") : self.substr(0, slash);
    }();
    setenv("KINETAR_COM1", "/nonexistent/kinetar-com1", 1); // no port search delay, no device touched
    setenv("KINETAR_COM2", "/nonexistent/kinetar-com2", 1);
    const Summary kinetar = measure(dir + "/bench_startup_kinetar", runs);
    const Summary minimal = measure(dir + "/bench_startup_minimal", runs);
    std::printf("runs: %d\n", runs);
    std::printf("kinetar main window: median %.1f ms (min %.1f), peak RSS %ld KiB\n", kinetar.medianMillis,
        kinetar.minMillis, kinetar.maxRssKiB);
    std::printf("minimal Qt window:   median %.1f ms (min %.1f), peak RSS %ld KiB\n", minimal.medianMillis,
        minimal.minMillis, minimal.maxRssKiB);
    std::printf("ratio: time %.2f, memory %.2f\n", kinetar.medianMillis / minimal.medianMillis,
        static_cast<double>(kinetar.maxRssKiB) / static_cast<double>(minimal.maxRssKiB));
    return 0;
}
