// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/MusicTrack.h"

#include "audio/AudioModule.h"
#include "editor/StatusLine.h"
#include "model/RunError.h"
#include "playback/PlaybackEngine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace {

// Keeps a sequence's song, beat grid, step unit and offset in step with three sources: the
// decoder, the user's tempo corrections and the companion file. A load only records what was asked
// for; its results come back through signals and are taken while m_loading is set, so clearing
// that flag is how a load is dropped. Changes of the grid go through setGrid(), whose user mark
// decides in finish() whether a companion's grid outlives the fitted one. Without a grid the unit
// falls back to half seconds.
QString shownName(const QString& fileName)
{
    return QFileInfo(fileName).fileName();
}

// The analysis's error is "FILE: why"; the message names the file itself.
QString reasonOf(const SongAnalysis::Result& result)
{
    // For the file "a.ogg" the error "a.ogg: no data" becomes "no data"; an error without that
    // prefix is shown whole.
    const QString prefix = result.fileName + QStringLiteral(": ");
    return result.error.startsWith(prefix) ? result.error.mid(prefix.size()) : result.error;
}

} // namespace

MusicTrack::MusicTrack(StatusLine& status, QObject* parent)
    : QObject(parent)
    , m_status(status)
{
}

MusicTrack::~MusicTrack() = default;

QString MusicTrack::modulePath() const
{
    // Asked for when a song is first used, not at the program's start: the
    // module's path is all the program needs to know of songs until then.
    return m_modulePath.isEmpty() ? QCoreApplication::applicationDirPath() + QLatin1Char('/') + AudioModule::FileName
                                  : m_modulePath;
}

void MusicTrack::load(const QString& fileName)
{
    startLoading(fileName, false);
}

void MusicTrack::startLoading(const QString& fileName, bool fromCompanion)
{
    // The analysis and its connections are made once and serve later loads too; connecting at each
    // load would run the handlers several times per signal.
    if (m_analysis == nullptr) {
        m_analysis = new SongAnalysis(modulePath(), this);
        // The waveform as soon as the song is decoded; the beats follow.
        m_analysis->setReportsDecoded(true);
        connect(
            m_analysis, &SongAnalysis::decoded, this, [this](const std::shared_ptr<const SongAnalysis::Result>& song) {
                if (!m_loading)
                    return; // removed meanwhile
                m_song = song;
                // The name changes together with the song, so until the decoding is done
                // fileName() still gives the song before.
                m_fileName = song->fileName;
                emit changed();
            });
        connect(m_analysis, &SongAnalysis::progressed, this, [this](int percent) {
            if (!m_loading)
                return;
            m_status.setPassing(StatusSource::Music,
                TextRecipe("MusicTrack", LoadingSource, { shownName(m_loadingFile), QString::number(percent) }));
            emit progressed(percent);
        });
        connect(m_analysis, &SongAnalysis::finished, this, &MusicTrack::finish);
    }
    m_loading = true;
    m_loadingFromCompanion = fromCompanion;
    m_loadingFile = fileName;
    m_analysis->start(fileName);
}

void MusicTrack::finish(const std::shared_ptr<const SongAnalysis::Result>& result)
{
    if (!m_loading)
        return; // removed meanwhile
    m_loading = false;
    // Cleared before the outcome is looked at: it takes the progress text away, and a failure
    // message set below stays.
    m_status.clear(StatusSource::Music);
    if (!result->error.isEmpty()) {
        const TextRecipe message("MusicTrack",
            QT_TRANSLATE_NOOP("MusicTrack", "Nie można wczytać muzyki z pliku „%1”: %2"),
            { shownName(result->fileName), reasonOf(*result) });
        if (m_loadingFromCompanion)
            m_status.set(StatusSource::Music, message);
        else
            emit loadFailed(message.text());
        return;
    }
    m_song = result;
    m_fileName = result->fileName;
    // Taps made to the song before must not count towards this one's tempo.
    m_taps.clear();
    // A grid the user (or the companion file) set stays; a new song the
    // user chose brings its own.
    if (!(m_loadingFromCompanion && m_gridSetByUser))
        setGrid(result->grid, false);
    // The analysis may bring no grid, and a beat unit cannot stand without one.
    if (!m_grid)
        m_unit = StepUnit::HalfSecond;
    emit changed();
}

void MusicTrack::remove()
{
    // What it still brings is dropped; waiting for it here could hold the
    // window's thread while the tracker works.
    m_loading = false;
    // Whatever the status bar said of the song (a damaged companion, a song
    // missing, a failed write beside the sequence) is over with it.
    m_status.clear(StatusSource::Music);
    // Worked out before the fields are cleared, so that removing when nothing was held emits
    // nothing.
    const bool had = m_song || m_grid || !m_fileName.isEmpty() || m_unit != StepUnit::HalfSecond || m_offsetMs != 0;
    m_song.reset();
    m_fileName.clear();
    m_grid.reset();
    m_gridSetByUser = false;
    m_offsetMs = 0;
    m_unit = StepUnit::HalfSecond;
    m_taps.clear();
    if (had)
        emit changed();
}

void MusicTrack::setGrid(std::optional<BeatGrid> grid, bool byUser)
{
    m_grid = grid;
    // A missing grid is never marked as the user's. No signal comes from here: callers emit
    // changed() once the rest of their state is set.
    m_gridSetByUser = byUser && grid.has_value();
}

void MusicTrack::setBpm(double bpm)
{
    if (!std::isfinite(bpm))
        return;
    // With no grid yet, one begins with its first beat at the song's start.
    setGrid(m_grid ? m_grid->withBpm(bpm) : BeatGrid(bpm, 0), true);
    emit changed();
}

void MusicTrack::doubleTempo()
{
    if (!m_grid)
        return;
    setGrid(m_grid->doubled(), true);
    emit changed();
}

void MusicTrack::halveTempo()
{
    if (!m_grid)
        return;
    setGrid(m_grid->halved(), true);
    emit changed();
}

void MusicTrack::moveFirstBeat(double seconds)
{
    if (!m_grid || !std::isfinite(seconds))
        return;
    // The grid moves whole: its first beat is the earliest one at or after
    // the song's start.
    const double period = m_grid->period();
    // fmod keeps the sign of its first argument, hence the correction below: with a period of 0.5
    // s, 1.3 gives 0.3, while -0.2 stays -0.2 and becomes 0.3.
    double first = std::fmod(seconds, period);
    if (first < 0)
        first += period;
    const BeatGrid moved = m_grid->withFirstBeat(first);
    // Landing on the same grid emits nothing and leaves the user mark as it was.
    if (moved == *m_grid)
        return;
    setGrid(moved, true);
    emit changed();
}

std::size_t MusicTrack::tap(double seconds)
{
    m_taps.tap(seconds);
    // Each tap is passed on and the count returned, but the grid changes only once the taps yield
    // a tempo.
    if (const std::optional<double> bpm = m_taps.bpm()) {
        setGrid(m_grid ? m_grid->withBpm(*bpm) : BeatGrid(*bpm, 0), true);
        emit changed();
    }
    return m_taps.tapCount();
}

void MusicTrack::setUnit(StepUnit unit)
{
    if (unit != StepUnit::HalfSecond && !m_grid)
        return;
    if (unit == m_unit)
        return;
    m_unit = unit;
    emit changed();
}

int MusicTrack::ticksPerBeat() const
{
    if (!m_grid)
        return 0;
    switch (m_unit) {
    case StepUnit::Beat:
        return 10;
    case StepUnit::HalfBeat:
        // A tick is a tenth of half a beat, so a whole beat holds twenty.
        return 20;
    case StepUnit::HalfSecond:
        break;
    }
    return 0;
}

double MusicTrack::tickSeconds() const
{
    const int perBeat = ticksPerBeat();
    // Zero also stands for a missing grid, so this return guards both the division and the access
    // to m_grid below. With a period of 0.6 s a beat unit gives 0.06 s, a half beat 0.03 s.
    if (perBeat == 0)
        return PlaybackEngine::TickMs / 1000.0;
    return m_grid->period() / perBeat;
}

SongCompanion MusicTrack::companion(const QString& sequenceFile) const
{
    SongCompanion companion = companionWithFullPath();
    if (!companion.audio.isEmpty()) {
        const QDir folder = QFileInfo(SongCompanion::pathBeside(sequenceFile)).absoluteDir();
        // A song in "/a/music" beside a sequence in "/a/seq" is kept as "../music/x.ogg", so both
        // folders can move together; openBeside() resolves it against the same folder.
        companion.audio = folder.relativeFilePath(companion.audio);
    }
    return companion;
}

SongCompanion MusicTrack::companionWithFullPath() const
{
    SongCompanion companion;
    // A song still being decoded is the sequence's song already.
    if (const QString song = state().fileName; !song.isEmpty())
        companion.audio = QFileInfo(song).absoluteFilePath();
    companion.audioOffsetMs = m_offsetMs;
    if (m_grid) {
        companion.tempoBpm = m_grid->bpm();
        // Whole milliseconds are kept: a first beat at 0.3456 s is written as 346 and read back as
        // 0.346 s.
        companion.firstBeatMs = std::llround(m_grid->firstBeat() * 1000.0);
    }
    companion.unit = m_unit;
    return companion;
}

void MusicTrack::saveBeside(const QString& sequenceFile)
{
    const QString path = SongCompanion::pathBeside(sequenceFile);
    // A companion already there is rewritten even when nothing is left to keep; otherwise a
    // removed song would return at the next open.
    if (!worthKeeping() && !QFileInfo::exists(path))
        return;
    try {
        companion(sequenceFile).write(path);
    } catch (const RunError& failure) {
        m_status.set(StatusSource::Music,
            TextRecipe("MusicTrack", QT_TRANSLATE_NOOP("MusicTrack", "Nie zapisano pliku „%1”: %2"),
                { shownName(path), QString::fromLocal8Bit(failure.what()) }));
    }
}

void MusicTrack::openBeside(const QString& sequenceFile)
{
    const QString path = SongCompanion::pathBeside(sequenceFile);
    std::optional<SongCompanion> companion;
    try {
        companion = SongCompanion::read(path);
    } catch (const RunError& failure) {
        // Must come before the message is set, since remove() clears the music's status.
        remove();
        m_status.set(StatusSource::Music,
            TextRecipe("MusicTrack",
                QT_TRANSLATE_NOOP("MusicTrack", "Plik „%1” jest uszkodzony (%2): sekwencja bez muzyki"),
                { shownName(path), QString::fromLocal8Bit(failure.what()) }));
        return;
    }
    // The song of the sequence before goes even when the new one has no companion.
    remove();
    if (!companion)
        return;
    m_offsetMs = companion->audioOffsetMs;
    // Marked as the user's, so that finish() does not replace it with the fitted grid. A first
    // beat of 250 ms becomes 0.25 s; a missing one counts as 0.
    if (companion->tempoBpm)
        setGrid(BeatGrid(*companion->tempoBpm, static_cast<double>(companion->firstBeatMs.value_or(0)) / 1000.0), true);
    m_unit = m_grid ? companion->unit : StepUnit::HalfSecond;
    // Told before the song is loaded, so that the tick's length follows the grid at once, even if
    // the song turns out to be missing.
    emit changed();
    if (companion->audio.isEmpty())
        return;
    const QString audio = QFileInfo(path).absoluteDir().absoluteFilePath(companion->audio);
    if (!QFileInfo(audio).isFile()) {
        m_status.set(StatusSource::Music,
            TextRecipe("MusicTrack", QT_TRANSLATE_NOOP("MusicTrack", "Brak pliku muzyki „%1” (z pliku „%2”)"),
                { companion->audio, shownName(path) }));
        return;
    }
    startLoading(audio, true);
}

MusicTrack::State MusicTrack::state() const
{
    return State { m_loading ? m_loadingFile : m_fileName, m_offsetMs, m_grid, m_gridSetByUser, m_unit };
}

void MusicTrack::restore(const State& state)
{
    const State now = this->state();
    if (state == now)
        return;
    if (state.fileName != now.fileName) {
        // Comes before startLoading(), whose m_loading it would clear, and before the offset, grid
        // and unit are put back below, which it resets.
        remove();
        if (!state.fileName.isEmpty()) {
            if (QFileInfo(state.fileName).isFile())
                startLoading(state.fileName, true);
            else
                m_status.set(StatusSource::Music,
                    TextRecipe(
                        "MusicTrack", QT_TRANSLATE_NOOP("MusicTrack", "Brak pliku muzyki „%1”"), { state.fileName }));
        }
    } else if (m_loading) {
        // The song under way keeps the grid put back, as a companion's does.
        m_loadingFromCompanion = true;
    }
    m_offsetMs = state.offsetMs;
    // The mark is put back with the grid: only a grid the user set survives the end of a load, a
    // fitted one gives way to the new result.
    setGrid(state.grid, state.gridSetByUser);
    m_unit = m_grid ? state.unit : StepUnit::HalfSecond;
    emit changed();
}
