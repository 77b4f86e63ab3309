// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "audio/BeatGrid.h"
#include "audio/SongAnalysis.h"
#include "audio/TapTempo.h"
#include "editor/SongCompanion.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

class StatusLine;

// The sequence's song: its file, decoded (on SongAnalysis's thread) for the
// waveform, its beat grid and the unit the step times count. The grid the
// tracker fitted is a proposal; once the user sets the tempo, taps it,
// halves, doubles or moves it, or a companion file holds one, that grid is
// what counts. The rehearsal's tick follows the unit: a tenth of a beat (or
// of half a beat) instead of 50 ms. The sequence's own bytes never change
// for any of this: what the song needs is kept in the companion file.
class MusicTrack : public QObject {
    Q_OBJECT

public:
    explicit MusicTrack(StatusLine& status, QObject* parent = nullptr);
    ~MusicTrack() override;

    // The audio module's file; by default beside the program.
    void setModulePath(const QString& path) { m_modulePath = path; }
    QString modulePath() const;

    // Decodes the song and finds its beats. The song (its waveform) comes
    // once decoded, its grid once the beats are found, each with changed().
    // A failure changes nothing and comes as loadFailed(); a load under way
    // is dropped.
    void load(const QString& fileName);
    bool isLoading() const { return m_loading; }
    // The song, its waveform and grid gone; the unit back to half seconds;
    // what the status bar said of the song gone too.
    void remove();

    QString fileName() const { return m_fileName; }
    // The decoded song with its envelope; null while none is loaded.
    std::shared_ptr<const SongAnalysis::Result> song() const { return m_song; }
    // The song's time (seconds) at the run's start.
    double offsetSeconds() const { return static_cast<double>(m_offsetMs) / 1000.0; }

    std::optional<BeatGrid> grid() const { return m_grid; }
    bool gridSetByUser() const { return m_gridSetByUser; }
    // The user's corrections; each needs a grid but setBpm.
    void setBpm(double bpm);
    void doubleTempo();
    void halveTempo();
    void moveFirstBeat(double seconds);
    // A tap of the tempo key at `seconds` of a steady clock; from the
    // LeastTaps-th tap of a run on, the grid takes the taps' tempo. The
    // taps so far in this run.
    std::size_t tap(double seconds);

    StepUnit unit() const { return m_unit; }
    // A beat unit needs a grid; without one the unit stays half seconds.
    void setUnit(StepUnit unit);
    // A tick's length at 100 % in the unit: 50 ms, or a tenth of the unit.
    double tickSeconds() const;
    // Ticks per beat for a beat unit (10 or 20), 0 for half seconds.
    int ticksPerBeat() const;

    // What the companion file beside `sequenceFile` is to hold, and whether
    // anything of it is worth a file.
    SongCompanion companion(const QString& sequenceFile) const;
    // The same with the song's full path, for a copy kept away from the
    // sequence's folder.
    SongCompanion companionWithFullPath() const;
    bool worthKeeping() const
    {
        return !m_fileName.isEmpty() || m_loading || m_grid || m_unit != StepUnit::HalfSecond || m_offsetMs != 0;
    }
    // The sequence saved as `sequenceFile`: the companion written beside
    // it, when there is anything to keep or a companion is there already.
    // A failure is told in the status line; the sequence stays saved.
    void saveBeside(const QString& sequenceFile);
    // The sequence opened from `sequenceFile`: its companion taken (its song
    // loaded, its grid and unit set) or, with none beside it, no song. A
    // damaged companion or a missing song is told in the status line.
    void openBeside(const QString& sequenceFile);

    // What the sequence holds of its song, as the user left it: the song's
    // file (the one being loaded, while one is), where the run starts in it,
    // the grid and whether the user set it, and the unit. An undo of a
    // command that changed the sequence whole ("Nowy", an open) puts it back.
    struct State {
        QString fileName;
        std::int64_t offsetMs = 0;
        std::optional<BeatGrid> grid;
        bool gridSetByUser = false;
        StepUnit unit = StepUnit::HalfSecond;
        bool operator==(const State&) const = default;
    };
    State state() const;
    // Puts a state back: the grid, the unit and the offset at once; a song
    // other than the one here is loaded again (its waveform comes once it is
    // decoded; a grid the user set stays), and a failure to load it is told
    // in the status line, as for a companion's song.
    void restore(const State& state);

    static constexpr const char* LoadingSource = QT_TRANSLATE_NOOP("MusicTrack", "Wczytywanie muzyki „%1”: %2 %");
    static inline const QString LoadingText = QString::fromUtf8(LoadingSource);

signals:
    // The song, the grid or the unit changed.
    void changed();
    void progressed(int percent);
    // A song the user chose could not be loaded: the Polish text naming it.
    void loadFailed(const QString& message);

private:
    void setGrid(std::optional<BeatGrid> grid, bool byUser);
    void finish(const std::shared_ptr<const SongAnalysis::Result>& result);
    void startLoading(const QString& fileName, bool fromCompanion);

    StatusLine& m_status;
    QString m_modulePath;
    SongAnalysis* m_analysis = nullptr; // made with the first song
    bool m_loading = false;
    bool m_loadingFromCompanion = false;
    QString m_loadingFile;
    QString m_fileName;
    std::shared_ptr<const SongAnalysis::Result> m_song;
    std::optional<BeatGrid> m_grid;
    bool m_gridSetByUser = false;
    std::int64_t m_offsetMs = 0;
    StepUnit m_unit = StepUnit::HalfSecond;
    TapTempo m_taps;
};
