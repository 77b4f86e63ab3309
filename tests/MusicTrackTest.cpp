// SPDX-License-Identifier: GPL-3.0-or-later
// The song's beat grid as the user corrects it, the unit of the step times
// and the tick it gives the rehearsal, and the companion file beside the
// sequence: written with the sequence, read when it is opened, refused
// whole when damaged. No audio module: the songs here are never decoded.
#include "editor/MusicTrack.h"
#include "editor/ProgramCore.h"
#include "editor/SongCompanion.h"
#include "model/RunError.h"
#include "playback/Trajectory.h"
#include "support/FileContents.h"
#include "support/InTemporaryDirectory.h"
#include "support/PlantedFifo.h"
#include "support/SequenceFixtures.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// What the user gets with a beat unit: the rehearsal's tick at 100 %, and a
// step time of n lasting n beats (n half beats), twice that for step 1.
struct UnitCase {
    const char* name;
    double bpm;
    StepUnit unit;
    std::int64_t tickNs;
    int ticksPerBeat;
};

class UnitCases : public testing::TestWithParam<UnitCase> { };

TEST_P(UnitCases, SetTheRehearsalsTickAndStepsLastTheirBeats)
{
    const UnitCase& c = GetParam();
    ProgramCore core;
    loadTable(core.editor, tableOf({ { 100, 1 }, { 300, 2 }, { 200, 3 }, { 250, 1 } }));
    core.music.setBpm(c.bpm);
    core.music.setUnit(c.unit);
    EXPECT_EQ(core.music.ticksPerBeat(), c.ticksPerBeat);
    EXPECT_EQ(core.rehearsal.tickNs(), c.tickNs);
    core.rehearsal.setSpeed(50);
    EXPECT_EQ(core.rehearsal.tickNs(), 2 * c.tickNs);

    // The steps' times are as the file holds them; their lengths count beats.
    Trajectory& run = core.rehearsal.run();
    const double beat = 60.0 / c.bpm;
    const double unitSeconds = c.unit == StepUnit::HalfSecond ? 0.5 : c.unit == StepUnit::Beat ? beat : beat / 2;
    for (int step = 1; step <= 3; ++step) {
        const std::int32_t time = core.editor.step(step).Time;
        const double seconds = static_cast<double>(run.moveInto(step)->ticks) * core.music.tickSeconds();
        EXPECT_NEAR(seconds, (step == 1 ? 2 : 1) * time * unitSeconds, 1e-9) << "step " << step;
    }
}

INSTANTIATE_TEST_SUITE_P(MusicTrack, UnitCases,
    testing::Values(UnitCase { "HalfSecondsAt100", 100, StepUnit::HalfSecond, 50'000'000, 0 },
        UnitCase { "BeatsAt100", 100, StepUnit::Beat, 60'000'000, 10 },
        UnitCase { "HalfBeatsAt100", 100, StepUnit::HalfBeat, 30'000'000, 20 },
        // A tenth of a beat in no whole number of milliseconds keeps its nanoseconds.
        UnitCase { "BeatsAt128", 128, StepUnit::Beat, 46'875'000, 10 },
        UnitCase { "HalfBeatsAt90", 90, StepUnit::HalfBeat, 33'333'333, 20 }),
    [](const testing::TestParamInfo<UnitCase>& info) { return std::string(info.param.name); });

TEST(MusicTrack, ABeatUnitNeedsAGridAndRemovingTheSongGoesBackToHalfSeconds)
{
    ProgramCore core;
    core.music.setUnit(StepUnit::Beat);
    EXPECT_EQ(core.music.unit(), StepUnit::HalfSecond);
    EXPECT_EQ(core.rehearsal.tickNs(), 50'000'000);
    core.music.setBpm(120);
    core.music.setUnit(StepUnit::Beat);
    EXPECT_EQ(core.rehearsal.tickNs(), 50'000'000); // 120 BPM: a beat is 0.5 s
    core.music.setBpm(60);
    EXPECT_EQ(core.rehearsal.tickNs(), 100'000'000);
    core.music.remove();
    EXPECT_EQ(core.music.unit(), StepUnit::HalfSecond);
    EXPECT_FALSE(core.music.grid());
    EXPECT_EQ(core.rehearsal.tickNs(), 50'000'000);
}

TEST(MusicTrack, TheUsersCorrectionsMoveTheGrid)
{
    StatusLine status;
    MusicTrack music(status);
    // Fewer than eight taps tell nothing; the eighth sets the tempo.
    for (int k = 0; k < 7; ++k)
        EXPECT_EQ(music.tap(10.0 + k * 0.6), static_cast<std::size_t>(k + 1));
    EXPECT_FALSE(music.grid());
    music.tap(10.0 + 7 * 0.6);
    ASSERT_TRUE(music.grid());
    EXPECT_NEAR(music.grid()->bpm(), 100.0, 1e-6);
    EXPECT_TRUE(music.gridSetByUser());
    // A long pause starts a new run of taps: the tempo stays until it has eight.
    for (int k = 0; k < 5; ++k)
        music.tap(30.0 + k * 0.25);
    EXPECT_NEAR(music.grid()->bpm(), 100.0, 1e-6);

    music.doubleTempo();
    EXPECT_NEAR(music.grid()->bpm(), 200.0, 1e-9);
    music.halveTempo();
    music.halveTempo();
    EXPECT_NEAR(music.grid()->bpm(), 50.0, 1e-9);
    music.setBpm(120);
    // The first beat dragged anywhere: the grid is the same grid from its
    // earliest beat in the song.
    music.moveFirstBeat(0.37);
    EXPECT_NEAR(music.grid()->firstBeat(), 0.37, 1e-9);
    music.moveFirstBeat(0.37 + 3 * 0.5);
    EXPECT_NEAR(music.grid()->firstBeat(), 0.37, 1e-9);
    music.moveFirstBeat(-0.1);
    EXPECT_NEAR(music.grid()->firstBeat(), 0.4, 1e-9);
    music.setBpm(std::nan(""));
    EXPECT_NEAR(music.grid()->bpm(), 120.0, 1e-9);
}

TEST(SongCompanion, IsNamedAfterTheSequence)
{
    EXPECT_EQ(SongCompanion::pathBeside(QStringLiteral("/a/taniec.seq")), QStringLiteral("/a/taniec.kinetar"));
    EXPECT_EQ(SongCompanion::pathBeside(QStringLiteral("TANIEC.SEQ")), QStringLiteral("TANIEC.kinetar"));
    EXPECT_EQ(SongCompanion::pathBeside(QStringLiteral("taniec.seq.bak")), QStringLiteral("taniec.seq.bak.kinetar"));
}

TEST(SongCompanion, RoundTripsThroughItsFile)
{
    const InTemporaryDirectory folder;
    SongCompanion companion;
    companion.audio = QStringLiteral("muzyka/piosenka „ą”.ogg");
    companion.audioOffsetMs = -1200;
    companion.tempoBpm = 127.5;
    companion.firstBeatMs = 370;
    companion.unit = StepUnit::HalfBeat;
    const QString path = folder.path(QStringLiteral("taniec.kinetar"));
    companion.write(path);
    EXPECT_EQ(SongCompanion::read(path), companion);
    EXPECT_EQ(SongCompanion::read(folder.path(QStringLiteral("brak.kinetar"))), std::nullopt);

    // The documented form reads as written by hand.
    writeAll(path,
        R"({"audio": "piosenka.ogg", "audio_offset_ms": 0, "tempo_bpm": 100.0, "first_beat_ms": 370, "unit": "beat"})");
    const std::optional<SongCompanion> read = SongCompanion::read(path);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->audio, QStringLiteral("piosenka.ogg"));
    EXPECT_EQ(read->tempoBpm, 100.0);
    EXPECT_EQ(read->firstBeatMs, 370);
    EXPECT_EQ(read->unit, StepUnit::Beat);
}

TEST(SongCompanion, ADamagedOneIsRefusedWhole)
{
    const char* const damaged[] = {
        "",
        "{\"audio\": ",
        "[1, 2]",
        R"({"audio": 5})",
        R"({"audio": ""})",
        R"({"tempo_bpm": "szybko"})",
        R"({"tempo_bpm": 0})",
        R"({"tempo_bpm": 5000})",
        R"({"first_beat_ms": -1})",
        R"({"first_beat_ms": 12.5})",
        R"({"audio_offset_ms": 1e300})",
        R"({"unit": "takt"})",
    };
    for (const char* text : damaged)
        EXPECT_THROW(SongCompanion::decode(text), RunError) << text;

    const InTemporaryDirectory folder;
    // Neither waited on nor read without end.
    const PlantedFifo fifo(folder.path(QStringLiteral("fifo.kinetar")));
    ASSERT_TRUE(fifo.created());
    EXPECT_THROW(SongCompanion::read(folder.path(QStringLiteral("fifo.kinetar"))), RunError);
    EXPECT_FALSE(fifo.readerWasStuck());
    writeAll(folder.path(QStringLiteral("duzy.kinetar")), QByteArray(SongCompanion::LongestFile + 1, ' '));
    EXPECT_THROW(SongCompanion::read(folder.path(QStringLiteral("duzy.kinetar"))), RunError);
}

class CompanionFileTest : public testing::Test {
protected:
    CompanionFileTest() { loadTable(core.editor, tableOf({ { 100, 2 }, { 300, 1 } })); }

    InTemporaryDirectory folder;
    ProgramCore core;
};

TEST_F(CompanionFileTest, IsWrittenWithTheSequenceAndTakenWhenItIsOpened)
{
    const QString plain = folder.path(QStringLiteral("bez.seq"));
    core.editor.SaveFile(plain);
    // Nothing of a song: no companion, as before there were songs.
    EXPECT_FALSE(QFileInfo::exists(folder.path(QStringLiteral("bez.kinetar"))));

    core.music.setBpm(100);
    core.music.moveFirstBeat(0.37);
    core.music.setUnit(StepUnit::Beat);
    const QString sequence = folder.path(QStringLiteral("taniec.seq"));
    core.editor.SaveFile(sequence);
    EXPECT_EQ(readAll(sequence), readAll(plain)); // the steps' bytes as ever
    const std::optional<SongCompanion> kept = SongCompanion::read(folder.path(QStringLiteral("taniec.kinetar")));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->tempoBpm, 100.0);
    EXPECT_EQ(kept->firstBeatMs, 370);
    EXPECT_EQ(kept->unit, StepUnit::Beat);

    core.editor.LoadFile(plain); // a sequence without a song has none
    EXPECT_FALSE(core.music.grid());
    EXPECT_EQ(core.rehearsal.tickNs(), 50'000'000);
    core.editor.LoadFile(sequence);
    ASSERT_TRUE(core.music.grid());
    EXPECT_DOUBLE_EQ(core.music.grid()->bpm(), 100.0);
    EXPECT_DOUBLE_EQ(core.music.grid()->firstBeat(), 0.37);
    EXPECT_TRUE(core.music.gridSetByUser());
    EXPECT_EQ(core.music.unit(), StepUnit::Beat);
    EXPECT_EQ(core.rehearsal.tickNs(), 60'000'000);
    EXPECT_FALSE(core.status.text().contains(QStringLiteral(".kinetar"))) << core.status.text().toStdString();
}

TEST_F(CompanionFileTest, ADamagedOneIsNamedAndTheSequenceOpensAsAlways)
{
    const QString sequence = folder.path(QStringLiteral("taniec.seq"));
    core.editor.SaveFile(sequence);
    const QByteArray saved = readAll(sequence);
    writeAll(folder.path(QStringLiteral("taniec.kinetar")), "{\"tempo_bpm\": ");
    core.music.setBpm(90);
    core.editor.nowy1Click();
    core.editor.LoadFile(sequence);
    EXPECT_EQ(core.editor.LastStep(), 2);
    EXPECT_FALSE(core.music.grid());
    EXPECT_TRUE(core.status.text().contains(QStringLiteral("„taniec.kinetar” jest uszkodzony")))
        << core.status.text().toStdString();
    EXPECT_EQ(readAll(sequence), saved);
    EXPECT_EQ(readAll(folder.path(QStringLiteral("taniec.kinetar"))), "{\"tempo_bpm\": ");
}

TEST_F(CompanionFileTest, AMissingSongIsNamedAndItsGridStays)
{
    const QString sequence = folder.path(QStringLiteral("taniec.seq"));
    core.editor.SaveFile(sequence);
    writeAll(folder.path(QStringLiteral("taniec.kinetar")),
        R"({"audio": "muzyka/brak.ogg", "tempo_bpm": 120, "first_beat_ms": 0, "unit": "half_beat"})");
    core.editor.LoadFile(sequence);
    EXPECT_TRUE(core.status.text().contains(QStringLiteral("„muzyka/brak.ogg”"))) << core.status.text().toStdString();
    EXPECT_FALSE(core.music.isLoading());
    ASSERT_TRUE(core.music.grid());
    EXPECT_EQ(core.music.unit(), StepUnit::HalfBeat);
    EXPECT_EQ(core.rehearsal.tickNs(), 25'000'000);
}

// "Nowy" starts a sequence in no file: the old one's song goes with it, as
// a file opened without a companion has none; undo and redo of "Nowy" and of
// an open put the song's state back with the sequence. A song alone on a
// sequence never changed still leaves an undo step.
TEST_F(CompanionFileTest, NowyTakesTheSongAwayAndUndoBringsItBack)
{
    const auto userGrid = [this] {
        return core.music.grid() && core.music.gridSetByUser() && core.music.grid()->bpm() == 100.0
            && core.music.grid()->firstBeat() == 0.37 && core.music.unit() == StepUnit::Beat
            && core.rehearsal.tickNs() == 60'000'000;
    };
    const auto noSong = [this] {
        return !core.music.grid() && core.music.fileName().isEmpty() && core.music.unit() == StepUnit::HalfSecond
            && !core.music.worthKeeping() && core.rehearsal.tickNs() == 50'000'000;
    };
    const QString plain = folder.path(QStringLiteral("bez.seq"));
    core.editor.SaveFile(plain);
    core.music.setBpm(100);
    core.music.moveFirstBeat(0.37);
    core.music.setUnit(StepUnit::Beat);
    const QString sequence = folder.path(QStringLiteral("taniec.seq"));
    core.editor.SaveFile(sequence);

    core.history.nowy();
    EXPECT_TRUE(noSong());
    core.history.undo();
    EXPECT_TRUE(userGrid());
    EXPECT_EQ(core.editor.LastStep(), 2);
    core.history.redo();
    EXPECT_TRUE(noSong());
    core.history.undo();

    core.history.load(plain);
    EXPECT_TRUE(noSong());
    core.history.undo();
    EXPECT_TRUE(userGrid());
    core.history.redo();
    EXPECT_TRUE(noSong());
    core.history.undo();

    // What a save wrote beside the sequence stays as it was.
    EXPECT_EQ(SongCompanion::read(folder.path(QStringLiteral("taniec.kinetar")))->tempoBpm, 100.0);

    // Only the song: "Nowy" on a sequence started anew changes no step.
    core.history.nowy();
    core.history.nowy();
    core.music.setBpm(90);
    const int steps = core.history.stack().count();
    core.history.nowy();
    EXPECT_TRUE(noSong());
    ASSERT_EQ(core.history.stack().count(), steps + 1);
    core.history.undo();
    ASSERT_TRUE(core.music.grid());
    EXPECT_EQ(core.music.grid()->bpm(), 90.0);

    // What the status bar said of the old sequence's song is over too.
    writeAll(folder.path(QStringLiteral("bez.kinetar")), "{");
    core.history.load(plain);
    EXPECT_TRUE(core.status.text().contains(QStringLiteral("uszkodzony"))) << core.status.text().toStdString();
    core.history.nowy();
    EXPECT_FALSE(core.status.text().contains(QStringLiteral("uszkodzony"))) << core.status.text().toStdString();
}

TEST_F(CompanionFileTest, AFailedWriteIsToldAndTheSequenceStaysSaved)
{
    core.music.setBpm(100);
    const QString sequence = folder.path(QStringLiteral("taniec.seq"));
    // A folder where the companion goes: it cannot be replaced.
    ASSERT_TRUE(QDir(folder.here()).mkdir(QStringLiteral("taniec.kinetar")));
    core.editor.SaveFile(sequence);
    EXPECT_FALSE(core.editor.isModified());
    EXPECT_TRUE(core.status.text().contains(QStringLiteral("Nie zapisano pliku „taniec.kinetar”")))
        << core.status.text().toStdString();
}

} // namespace
