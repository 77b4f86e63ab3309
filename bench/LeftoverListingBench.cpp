// SPDX-License-Identifier: GPL-3.0-or-later
// The GUI thread's cost at start of finding the leftover copies to offer,
// for a few, a thousand and three thousand of them, beside a plain listing
// of the same folder (the names only) measured in the same run; and the
// descriptors the process holds while they are offered.
#include "editor/RecoveryStore.h"
#include "editor/SequenceDocument.h"
#include "editor/SequenceEditor.h"
#include "model/DirectoryListing.h"
#include "model/SequenceFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double milliseconds(Clock::duration spent)
{
    return std::chrono::duration<double, std::milli>(spent).count();
}

// Takes its own copy, so sorting leaves the caller's figures in the order measured. With seven
// figures it returns index 3, the fourth smallest; an even count would give the upper of the two
// middle ones. The list must not be empty.
double median(std::vector<double> figures)
{
    std::sort(figures.begin(), figures.end());
    return figures[figures.size() / 2];
}

// Counts the entries in /proc/self/fd. System is needed beside Files because links to sockets or
// pipes have no target on disk. Only the difference between two calls is used, so whatever was
// open all along cancels out.
int openDescriptors()
{
    return static_cast<int>(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
}

void plant(const QString& folder, int count)
{
    QDir().mkpath(folder);
    // Owner-only access, whatever the umask left on the folder mkpath made.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    StepTable table;
    table.LastStep = 3;
    const QByteArray sequence = SequenceFile::encode(table, 4);
    // Each copy is a pair sharing one stem, such as 100000.seq and 100000.name, so 1000 copies
    // make 2000 files.
    for (int i = 0; i < count; ++i) {
        const QString stem = folder + QLatin1Char('/') + QString::number(100000 + i);
        QFile seq(stem + QStringLiteral(".seq"));
        QFile name(stem + QStringLiteral(".name"));
        if (seq.open(QIODevice::WriteOnly))
            seq.write(sequence);
        if (name.open(QIODevice::WriteOnly))
            name.write("taniec.seq");
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::printf("%-8s %-28s %-28s %s\n", "copies", "finding the offer (median)", "listing alone (reference)",
        "descriptors held while offered");
    for (const int count : { 5, 1000, 3000 }) {
        // A fresh folder for each count, removed at the end of the turn, so the copies of one
        // count never add to the next.
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("kinetar"));
        plant(folder, count);
        CommandFrame frame;
        FrameComposer composer { frame };
        SequenceDocument document;
        SequenceEditor editor(composer, document);
        RecoveryStore store(editor, folder);
        std::vector<double> finding, listing;
        int held = 0;
        for (int run = 0; run < 7; ++run) {
            const int before = openDescriptors();
            const auto start = Clock::now();
            // Kept in a variable until the run ends: descriptors owned by the result must still be
            // open when they are counted below.
            const auto offered = store.findLeftovers();
            // The clock is read before the descriptors are counted, so listing /proc is not
            // charged to the finding.
            finding.push_back(milliseconds(Clock::now() - start));
            held = openDescriptors() - before;
            const auto listed = Clock::now();
            const QStringList names = DirectoryListing::read(folder, DirectoryListing::Kind::RegularFiles,
                { QByteArrayLiteral("*.seq"), QByteArrayLiteral("*.lock") });
            listing.push_back(milliseconds(Clock::now() - listed));
            if (offered.empty() || names.isEmpty())
                std::printf("nothing found\n");
        }
        // The bracketed ratio is finding over listing: medians of 12 ms and 4 ms print as 3.0x.
        std::printf("%-8d %-28s %-28s %d\n", count, qPrintable(QStringLiteral("%1 ms").arg(median(finding), 0, 'f', 2)),
            qPrintable(QStringLiteral("%1 ms (%2x)")
                           .arg(median(listing), 0, 'f', 2)
                           .arg(median(finding) / median(listing), 0, 'f', 1)),
            held);
    }
    return 0;
}
