// SPDX-License-Identifier: GPL-3.0-or-later
// Time and memory to show a folder of many entries in the dialogs' file list
// and directory list, side by side with plain listings of the same folder in
// the same run: readdir alone, and QDir::entryList sorted by name.
//   bench_folder_listing [base folder (default /tmp/kinetar-listing)] [runs (default 5)]
// Each measurement runs in a fresh process of its own, so one cannot lend
// memory to the next; the folders are made once and kept under the base.
#include "ManyEntries.h"
#include "ui/filedialogs/DirectoryListBox.h"
#include "ui/filedialogs/FileListBox.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

// VmRSS or VmHWM of this process, in KiB.
long statusKiB(const char* field)
{
    FILE* status = std::fopen("/proc/self/status", "r");
    char line[256];
    long value = -1;
    while (status && std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, field, std::strlen(field)) == 0)
            value = std::atol(line + std::strlen(field) + 1);
    }
    if (status)
        std::fclose(status);
    return value;
}

// The peak so far becomes the present size, so VmHWM tells the peak from here on.
void resetPeak()
{
    if (FILE* refs = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", refs);
        std::fclose(refs);
    }
}

int plainReaddir(const QString& dir)
{
    int count = 0;
    DIR* listing = ::opendir(QFile::encodeName(dir).constData());
    while (const dirent* entry = listing ? ::readdir(listing) : nullptr)
        count += entry->d_name[0] != '.';
    if (listing)
        ::closedir(listing);
    return count;
}

double cpuMillis()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// One measurement, in this process: prints "millis cpuMillis heldKiB peakKiB entries".
int measureOne(int argc, char** argv)
{
    const std::string method = argv[2];
    const EntryKind kind = std::strcmp(argv[3], "files") == 0 ? EntryKind::Files : EntryKind::Folders;
    const QString dir = QString::fromLocal8Bit(argv[4]);
    const QString parent = QFileInfo(dir).path();
    QApplication app(argc, argv);

    // The widgets stand shown at their size in the dialog before the clock starts.
    FileListBox files(nullptr, parent, QStringLiteral("*.*"), 16);
    DirectoryListBox folders(nullptr, parent, 16);
    QWidget* shown = kind == EntryKind::Files ? static_cast<QWidget*>(&files) : &folders;
    shown->setGeometry(0, 0, 118, 72);
    shown->show();
    QApplication::processEvents();
    // In the program the font is loaded long before a dialog lists a folder.
    shown->fontMetrics().horizontalAdvance(QStringLiteral("taniec.seq"));

    QStringList keep;
    int entries = 0;
    resetPeak();
    const long before = statusKiB("VmRSS:");
    const double cpuBefore = cpuMillis();
    QElapsedTimer clock;
    clock.start();
    if (method == "readdir") {
        entries = plainReaddir(dir);
    } else if (method == "qdir") {
        keep = QDir(dir).entryList(
            kind == EntryKind::Files ? QDir::Files : QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
        entries = int(keep.size());
    } else {
        // The lists read on a thread of their own: until all is in.
        if (kind == EntryKind::Files)
            files.setDirectory(dir);
        else
            folders.setDirectory(dir);
        while (files.isReading() || folders.isReading())
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        QApplication::processEvents();
        shown->repaint(); // the rows drawn, not only read
        entries = shown == &files ? files.model()->rowCount() : folders.model()->rowCount();
    }
    const double millis = double(clock.nsecsElapsed()) / 1e6;
    const double cpu = cpuMillis() - cpuBefore;
    std::printf(
        "%.3f %.3f %ld %ld %d\n", millis, cpu, statusKiB("VmRSS:") - before, statusKiB("VmHWM:") - before, entries);
    return 0;
}

struct Figures {
    double millis; // median
    double cpuMillis; // median
    long heldKiB; // median RSS growth while the result is held
    long peakKiB; // largest peak growth
    int entries;
};

Figures measure(const char* self, const char* method, EntryKind kind, const QString& dir, int runs)
{
    std::vector<double> times;
    std::vector<double> cpuTimes;
    std::vector<long> held;
    Figures figures {};
    for (int run = 0; run < runs; ++run) {
        int out[2];
        if (pipe(out) != 0)
            std::exit(1);
        const pid_t child = fork();
        if (child == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            const QByteArray path = QFile::encodeName(dir);
            execl(self, self, "--one", method, kindName(kind), path.constData(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(out[1]);
        char text[256] = {};
        const ssize_t got = read(out[0], text, sizeof text - 1);
        close(out[0]);
        waitpid(child, nullptr, 0);
        double millis = 0, cpu = 0;
        long heldKiB = 0, peakKiB = 0;
        if (got <= 0
            || std::sscanf(text, "%lf %lf %ld %ld %d", &millis, &cpu, &heldKiB, &peakKiB, &figures.entries) != 5) {
            std::fprintf(stderr, "measuring %s failed\n", method);
            std::exit(1);
        }
        times.push_back(millis);
        cpuTimes.push_back(cpu);
        held.push_back(heldKiB);
        figures.peakKiB = std::max(figures.peakKiB, peakKiB);
        if (millis > 5000)
            break; // one run of something this slow tells enough
    }
    std::sort(times.begin(), times.end());
    std::sort(cpuTimes.begin(), cpuTimes.end());
    figures.cpuMillis = cpuTimes[cpuTimes.size() / 2];
    std::sort(held.begin(), held.end());
    figures.millis = times[times.size() / 2];
    figures.heldKiB = held[held.size() / 2];
    return figures;
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (argc == 5 && std::strcmp(argv[1], "--one") == 0)
        return measureOne(argc, argv);

    const QString base = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/kinetar-listing");
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    std::printf("median of %d runs, each in a fresh process: wall time (CPU time), memory: RSS growth while the\n"
                "result is held / peak RSS growth\n",
        runs);
    std::printf(
        "%-17s %33s %33s %33s %6s\n", "folder", "readdir", "QDir::entryList sorted", "our list, drawn", "ratio");
    for (const EntryKind kind : { EntryKind::Files, EntryKind::Folders }) {
        for (const int count : { 1000, 20000, 50000 }) {
            const QString dir = manyEntries(base, count, kind);
            plainReaddir(dir); // warm the cache
            const Figures plain = measure(argv[0], "readdir", kind, dir, runs);
            const Figures qdir = measure(argv[0], "qdir", kind, dir, runs);
            const Figures ours = measure(argv[0], "list", kind, dir, runs);
            const auto column = [](const Figures& f) {
                char text[64];
                std::snprintf(
                    text, sizeof text, "%7.1f (%6.1f) ms %6ld/%6ld KiB", f.millis, f.cpuMillis, f.heldKiB, f.peakKiB);
                return std::string(text);
            };
            const std::string folder = std::to_string(count) + " " + kindName(kind);
            std::printf("%-17s %33s %33s %33s %6.2f\n", folder.c_str(), column(plain).c_str(), column(qdir).c_str(),
                column(ours).c_str(), ours.millis / qdir.millis);
            if (ours.entries < plain.entries)
                std::printf("  (our list shows %d rows for %d entries)\n", ours.entries, plain.entries);
        }
    }
    std::printf("ratio: our list's wall time / QDir::entryList's wall time\n");
    return 0;
}
