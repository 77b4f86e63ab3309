// SPDX-License-Identifier: GPL-3.0-or-later
// Time from process start to the main window's first map (its first expose
// by the window system; offscreen, its showing) and to its first paint, and
// peak memory, for the program beside two references started the same way,
// one after the other in each round so that a busy machine weighs on all alike.
// The program is started as users start it, through `kinetar`'s launcher
// (built again to become the window program's target); the target alone
// runs too, to show what the launcher costs. The references:
//   label    a bare Qt window showing one label in a pixel-sized sans-serif
//            font: what any program with text pays (the goal is 1.2 times it);
//   minimal  a bare QMainWindow without text.
// An earlier build's bench_startup_kinetar, if named, runs in the same rounds.
//   bench_startup [runs [earlier-target]]   (QT_QPA_PLATFORM=offscreen or a display)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Run {
    double mappedMillis;
    double paintedMillis;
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
    const auto millisSinceStart = [start] {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    };
    char byte = 0;
    const bool mapped = read(pipeFds[0], &byte, 1) == 1 && byte == 'M';
    const double mappedMillis = millisSinceStart();
    const bool painted = mapped && read(pipeFds[0], &byte, 1) == 1 && byte == 'P';
    const double paintedMillis = millisSinceStart();
    close(pipeFds[0]);
    int status = 0;
    rusage usage {};
    wait4(child, &status, 0, &usage);
    if (!painted) {
        std::fprintf(stderr, "%s never showed its window\n", program.c_str());
        std::exit(1);
    }
    return { mappedMillis, paintedMillis, usage.ru_maxrss };
}

struct Summary {
    double medianMapped;
    double minMapped;
    double medianPainted;
    double minPainted;
    long maxRssKiB;
};

Summary summaryOf(const std::vector<Run>& runs)
{
    std::vector<double> mapped;
    std::vector<double> painted;
    long rss = 0;
    for (const Run& run : runs) {
        mapped.push_back(run.mappedMillis);
        painted.push_back(run.paintedMillis);
        rss = std::max(rss, run.maxRssKiB);
    }
    std::sort(mapped.begin(), mapped.end());
    std::sort(painted.begin(), painted.end());
    return { mapped[mapped.size() / 2], mapped.front(), painted[painted.size() / 2], painted.front(), rss };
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
    // The program reads its settings and looks for unsaved work at start: in
    // folders of this run's own, never the user's (the references get them too).
    char home[] = "/tmp/bench-startup-XXXXXX";
    if (mkdtemp(home) == nullptr)
        return 1;
    for (const auto& [variable, folder] : { std::pair { "HOME", "" }, std::pair { "XDG_CONFIG_HOME", "/config" },
             std::pair { "XDG_STATE_HOME", "/state" }, std::pair { "XDG_DATA_HOME", "/data" },
             std::pair { "XDG_RUNTIME_DIR", "/runtime" } }) {
        const std::string path = std::string(home) + folder;
        std::filesystem::create_directories(path);
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        setenv(variable, path.c_str(), 1);
    }
    setenv("KINETAR_COM1", "/nonexistent/kinetar-com1", 1); // no port search delay, no device touched
    setenv("KINETAR_COM2", "/nonexistent/kinetar-com2", 1);
    std::vector<std::string> programs = { dir + "/bench_startup_launcher", dir + "/bench_startup_label",
        dir + "/bench_startup_minimal", dir + "/bench_startup_kinetar" };
    if (argc > 2)
        programs.emplace_back(argv[2]);
    std::vector<std::vector<Run>> results(programs.size());
    for (const std::string& program : programs)
        runOnce(program); // warm the file cache
    // Each round starts with the next program, so that none always follows the same one.
    for (int round = 0; round < runs; ++round) {
        for (std::size_t k = 0; k < programs.size(); ++k) {
            const std::size_t i = (static_cast<std::size_t>(round) + k) % programs.size();
            results[i].push_back(runOnce(programs[i]));
        }
    }
    const Summary kinetar = summaryOf(results[0]);
    const Summary label = summaryOf(results[1]);
    const Summary minimal = summaryOf(results[2]);
    const Summary windowProgram = summaryOf(results[3]);
    const auto print = [](const char* name, const Summary& summary) {
        std::printf("%-22s mapped: median %6.1f ms (min %6.1f); painted: median %6.1f ms (min %6.1f); peak RSS %6ld "
                    "KiB\n",
            name, summary.medianMapped, summary.minMapped, summary.medianPainted, summary.minPainted,
            summary.maxRssKiB);
    };
    const auto ratios = [](const char* name, const Summary& program, const Summary& reference) {
        std::printf("%-22s time to map %.2f, to paint %.2f, memory %.2f\n", name,
            program.medianMapped / reference.medianMapped, program.medianPainted / reference.medianPainted,
            static_cast<double>(program.maxRssKiB) / static_cast<double>(reference.maxRssKiB));
    };
    std::printf("runs: %d, time to the main window's first map and first paint\n", runs);
    print("kinetar main window:", kinetar);
    print("window program alone:", windowProgram);
    print("label window:", label);
    print("bare QMainWindow:", minimal);
    ratios("kinetar / label:", kinetar, label);
    ratios("kinetar / bare:", kinetar, minimal);
    if (programs.size() > 4) {
        const Summary earlier = summaryOf(results[4]);
        print("earlier build:", earlier);
        ratios("earlier / label:", earlier, label);
        ratios("kinetar / earlier:", kinetar, earlier);
    }
    std::filesystem::remove_all(home);
    return 0;
}
