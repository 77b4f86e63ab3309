// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

// What a step time counts: half seconds, as "START" plays it, or the song's
// beats or half beats, so that the steps follow the music at whatever tempo.
enum class StepUnit { HalfSecond, Beat, HalfBeat };

// What a sequence keeps of its song, in a small text file beside it
// (taniec.kinetar beside taniec.seq): the song's file, where the run starts
// in it, the beat grid the user settled on and the unit of the step times.
// The .seq file itself stays exactly what the robot's tools read.
struct SongCompanion {
    QString audio; // relative to the companion's folder where it can be; empty: none
    std::int64_t audioOffsetMs = 0; // the song's time at the run's start
    std::optional<double> tempoBpm;
    std::optional<std::int64_t> firstBeatMs;
    StepUnit unit = StepUnit::HalfSecond;

    bool operator==(const SongCompanion&) const = default;

    // The companion's name for a sequence file: its ".seq" (any case) for
    // ".kinetar", or ".kinetar" added.
    static QString pathBeside(const QString& sequenceFile);

    // The file's text (JSON), and back; a text that does not hold together
    // throws RunError with the reason in Polish.
    QByteArray encode() const;
    static SongCompanion decode(const QByteArray& text);

    // Reads the companion at `path`: none when no file is there; throws
    // RunError (damaged, unreadable, not a regular file, too long).
    static std::optional<SongCompanion> read(const QString& path);
    // Writes it through SafeFileWriter; throws InOutError.
    void write(const QString& path) const;

    // The longest companion read: a few hundred bytes are usual.
    static constexpr qsizetype LongestFile = 64 * 1024;
    // Offsets and first beats beyond this are nonsense.
    static constexpr std::int64_t LongestMs = 24LL * 3600 * 1000;

    static QString unitName(StepUnit unit);
};
