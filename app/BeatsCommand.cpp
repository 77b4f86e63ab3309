// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/BeatsCommand.h"

#include "audio/AudioModule.h"
#include "audio/SongAnalysis.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <cstdlib>

namespace BeatsCommand {

// Makes an asynchronous song analysis into a blocking command. run() starts the analysis, waits in
// a local event loop for its result, then prints a line with tempo and first beat, followed by one
// line for each beat.
QString modulePath()
{
    // The command program lives in a folder of its own below the window program's.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../") + AudioModule::FileName;
}

int run(const QString& song, const QString& modulePath, const CommandStreams& streams)
{
    SongAnalysis analysis(modulePath);
    std::shared_ptr<const SongAnalysis::Result> result;
    QEventLoop loop;
    // Connected before start(), so that the result cannot arrive unheard; the lambda fills locals
    // of run(), which outlive the wait.
    QObject::connect(
        &analysis, &SongAnalysis::finished, &loop, [&](const std::shared_ptr<const SongAnalysis::Result>& done) {
            result = done;
            loop.quit();
        });
    analysis.start(song);
    loop.exec();
    if (!result->error.isEmpty()) {
        streams.tell(result->error);
        return EXIT_FAILURE;
    }
    if (!result->grid) {
        streams.tell(QStringLiteral("%1: too few beats to tell a tempo").arg(song));
        return EXIT_FAILURE;
    }
    const BeatGrid& grid = *result->grid;
    // A bpm of 120 and a first beat of 0.5 print as "120.0 0.500".
    QString text = QStringLiteral("%1 %2\n").arg(grid.bpm(), 0, 'f', 1).arg(grid.firstBeat(), 0, 'f', 3);
    for (double beat : grid.beatTimes(result->song.duration()))
        text += QString::number(beat, 'f', 3) + QLatin1Char('\n');
    streams.print(text);
    return streams.finish(EXIT_SUCCESS);
}

} // namespace BeatsCommand
