// SPDX-License-Identifier: GPL-3.0-or-later
// `kinetar beats SONG` in a child process with no display and no sound
// server: its output's format, its refusals and its exit statuses.
#include "support/InTemporaryDirectory.h"
#include "support/KinetarProcess.h"
#include "support/PlantedFifo.h"
#include "support/SyntheticSong.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Neither a display nor a sound server to be found.
QProcessEnvironment withoutDisplayOrSound()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM" })
        environment.remove(QLatin1String(name));
    environment.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:/nonexistent/pulse"));
    return environment;
}

TEST(BeatsCommand, PrintsTheTempoAndFirstBeatThenEveryBeat)
{
    const InTemporaryDirectory folder;
    const SyntheticSong::Pattern pattern { 132, 0.42, 12, 11 };
    ASSERT_TRUE(SyntheticSong::writeWav(
        folder.path(QStringLiteral("song.wav")), SyntheticSong::drums(pattern, 48000), 48000, 2));
    const KinetarRun run
        = runKinetar({ QStringLiteral("beats"), QStringLiteral("song.wav") }, folder.here(), withoutDisplayOrSound());
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.standardError.toStdString(), "");
    const QStringList lines = QString::fromLatin1(run.standardOutput).split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines.back(), QString()) << "the last line ends too";
    const QRegularExpressionMatch first
        = QRegularExpression(QStringLiteral("^(\\d+\\.\\d) (\\d+\\.\\d{3})$")).match(lines.front());
    ASSERT_TRUE(first.hasMatch()) << lines.front().toStdString();
    const double bpm = first.captured(1).toDouble();
    const double firstBeat = first.captured(2).toDouble();
    EXPECT_NEAR(bpm, pattern.bpm, pattern.bpm * 0.005);
    EXPECT_NEAR(firstBeat, pattern.firstBeat, 0.02);
    // One beat a line, from the first beat to the song's end, a period apart.
    const QStringList beats = lines.mid(1, lines.size() - 2);
    const double period = 60 / pattern.bpm;
    EXPECT_EQ(beats.size(), static_cast<qsizetype>(std::floor((pattern.seconds - firstBeat) / period)) + 1);
    const QRegularExpression time(QStringLiteral("^\\d+\\.\\d{3}$"));
    ASSERT_GE(beats.size(), 2);
    // A steady grid (the tempo printed is rounded, the beats are not), the
    // last beat still on the song's.
    const double step = (beats.back().toDouble() - firstBeat) / static_cast<double>(beats.size() - 1);
    for (qsizetype i = 0; i < beats.size(); ++i) {
        ASSERT_TRUE(time.match(beats[i]).hasMatch()) << beats[i].toStdString();
        EXPECT_NEAR(beats[i].toDouble(), firstBeat + static_cast<double>(i) * step, 0.0015);
    }
    EXPECT_NEAR(60 / step, bpm, 0.05);
    EXPECT_NEAR(beats.back().toDouble(), pattern.firstBeat + static_cast<double>(beats.size() - 1) * period, 0.02);
    EXPECT_EQ(beats.front(), first.captured(2));
}

// What cannot be decoded: one line naming the file and why, nothing on
// standard output, status 1; a wrong command line: status 2.
TEST(BeatsCommand, RefusesWhatIsNoSongAndAWrongCommandLine)
{
    const InTemporaryDirectory folder;
    const PlantedFifo fifo(folder.path(QStringLiteral("fifo.mp3")));
    ASSERT_TRUE(fifo.created());
    QFile empty(folder.path(QStringLiteral("empty.wav")));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    QFile text(folder.path(QStringLiteral("notes.flac")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("fLaC but nothing after it\n");
    text.close();
    // A song of a second's silence: no beats to tell a tempo from.
    ASSERT_TRUE(SyntheticSong::writeWav(folder.path(QStringLiteral("quiet.wav")), std::vector<float>(44100), 44100, 1));

    struct Case {
        QStringList arguments;
        int exitCode;
        std::string error; // the whole of standard error, or its first line for usage errors
    };
    const std::vector<Case> cases {
        { { "beats", "fifo.mp3" }, 1, "kinetar beats: fifo.mp3: Not a regular file\n" },
        { { "beats", "empty.wav" }, 1, "kinetar beats: empty.wav: the file is empty\n" },
        { { "beats", "notes.flac" }, 1, "kinetar beats: notes.flac: cannot be decoded (" },
        { { "beats", "missing.ogg" }, 1, "kinetar beats: missing.ogg: File not found\n" },
        { { "beats", "quiet.wav" }, 1, "kinetar beats: quiet.wav: too few beats to tell a tempo\n" },
        { { "beats" }, 2, "kinetar beats: the file to read is missing\n" },
        { { "beats", "a.wav", "b.wav" }, 2, "kinetar beats: it reads one file; 2 were given\n" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const KinetarRun run = runKinetar(c.arguments, folder.here(), withoutDisplayOrSound());
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.standardOutput.toStdString(), "");
        const std::string error = run.standardError.toStdString();
        if (c.exitCode == 2 || c.error.back() != '\n')
            EXPECT_EQ(error.substr(0, c.error.size()), c.error) << error;
        else
            EXPECT_EQ(error, c.error);
    }
    EXPECT_FALSE(fifo.readerWasStuck());
}

} // namespace
