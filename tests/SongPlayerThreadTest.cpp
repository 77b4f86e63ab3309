// SPDX-License-Identifier: GPL-3.0-or-later
// The song's player made and kept on a thread of its own: the window's
// thread gets a stand-in at once, even while the player takes its time to be
// made, and F5 made meanwhile plays the song once the player is there. The
// players here are recorders held up at will; the last tests make the
// program's own player, Qt Multimedia's, from a decoded song.
#include "audio/SongPlayerThread.h"
#include "editor/ProgramCore.h"
#include "editor/SongCompanion.h"
#include "support/InTemporaryDirectory.h"
#include "support/PipeSinkServer.h"
#include "support/SequenceFixtures.h"
#include "support/SyntheticSong.h"

#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

namespace {

// What the player was told and on which thread; made only once the test lets it.
struct Record {
    std::mutex lock;
    std::condition_variable changed;
    bool mayMake = false;
    std::vector<std::string> calls;
    std::vector<QThread*> threads; // of the making, each call and the end
    double position = 0;

    void note(const std::string& call)
    {
        const std::lock_guard<std::mutex> hold(lock);
        calls.push_back(call);
        threads.push_back(QThread::currentThread());
    }
    std::vector<std::string> callsSoFar()
    {
        const std::lock_guard<std::mutex> hold(lock);
        return calls;
    }
    void letMake()
    {
        {
            const std::lock_guard<std::mutex> hold(lock);
            mayMake = true;
        }
        changed.notify_all();
    }
};

std::string seekCall(double seconds)
{
    return "seek " + std::to_string(std::llround(seconds * 1000));
}

class RecordedPlayer final : public SongPlayer {
public:
    explicit RecordedPlayer(Record& record)
        : m_record(record)
    {
    }
    ~RecordedPlayer() override { m_record.note("end"); }
    void seek(double seconds) override { m_record.note(seekCall(seconds)); }
    void play() override { m_record.note("play"); }
    void pause() override { m_record.note("pause"); }
    bool isPlaying() const override { return false; }
    double position() const override
    {
        const std::lock_guard<std::mutex> hold(m_record.lock);
        return m_record.position;
    }
    void setRate(double rate) override { m_record.note("rate " + std::to_string(static_cast<int>(rate * 100))); }
    void setMuted(bool muted) override { m_record.note(muted ? "muted" : "heard"); }
    QString error() const override { return {}; }

private:
    Record& m_record;
};

// A maker held up until the test lets it go, as Qt Multimedia's first
// player holds up whoever makes it.
SongPlayerThread::Maker heldUpMaker(Record& record)
{
    return [&record](QString&) -> std::unique_ptr<SongPlayer> {
        std::unique_lock<std::mutex> hold(record.lock);
        record.changed.wait(hold, [&] { return record.mayMake; });
        hold.unlock();
        record.note("made");
        return std::make_unique<RecordedPlayer>(record);
    };
}

bool waitForCalls(Record& record, std::size_t count)
{
    return QTest::qWaitFor([&] { return record.callsSoFar().size() >= count; }, 10'000);
}

// What the stand-in is told while the player is being made waits and is
// done in order on the player's thread; meanwhile its position is where it
// was sent; then it reads the player's own. The player ends on its thread.
TEST(SongPlayerThread, CallsWaitForThePlayerAndAreDoneInOrderOnItsThread)
{
    Record record;
    {
        std::unique_ptr<SongPlayer> outliving; // dropped once the thread has ended: nothing to end
        SongPlayerThread thread;
        std::unique_ptr<SongPlayer> player = thread.open(heldUpMaker(record));
        player->setRate(0.5);
        player->seek(3.0);
        player->play();
        EXPECT_FALSE(SongPlayerThread::isMade(*player));
        EXPECT_TRUE(player->isPlaying());
        EXPECT_EQ(player->position(), 3.0);
        EXPECT_TRUE(record.callsSoFar().empty());

        {
            const std::lock_guard<std::mutex> hold(record.lock);
            record.position = 7.25; // where the player stands once it sounds
        }
        record.letMake();
        ASSERT_TRUE(waitForCalls(record, 4));
        EXPECT_TRUE(SongPlayerThread::isMade(*player));
        EXPECT_EQ(record.callsSoFar(), (std::vector<std::string> { "made", "rate 50", "seek 3000", "play" }));
        // A player that stands still is not carried forward.
        EXPECT_TRUE(QTest::qWaitFor([&] { return player->position() == 7.25; }, 10'000));
        QTest::qWait(3 * SongPlayerThread::PositionEveryMs);
        EXPECT_EQ(player->position(), 7.25);
        player->pause();
        EXPECT_FALSE(player->isPlaying());
        player.reset(); // nothing waits for its end
        ASSERT_TRUE(waitForCalls(record, 6));
        EXPECT_EQ(record.callsSoFar().back(), "end");

        // One that is still there when the thread ends ends first, on it.
        outliving = thread.open([&record](QString&) { return std::make_unique<RecordedPlayer>(record); });
        outliving->pause();
    }
    EXPECT_EQ(record.callsSoFar(),
        (std::vector<std::string> { "made", "rate 50", "seek 3000", "play", "pause", "end", "pause", "end" }));
    const std::lock_guard<std::mutex> hold(record.lock);
    for (QThread* thread : record.threads)
        EXPECT_NE(thread, QThread::currentThread());
}

TEST(SongPlayerThread, APlayerThatCannotBeMadeSaysWhy)
{
    SongPlayerThread thread;
    const std::unique_ptr<SongPlayer> player = thread.open([](QString& why) -> std::unique_ptr<SongPlayer> {
        why = QStringLiteral("the audio module cannot be loaded");
        return nullptr;
    });
    player->seek(1.0);
    player->play();
    ASSERT_TRUE(QTest::qWaitFor([&] { return SongPlayerThread::isMade(*player); }, 10'000));
    EXPECT_EQ(player->error(), QStringLiteral("the audio module cannot be loaded"));
}

class SongOnAThreadTest : public testing::Test {
protected:
    SongOnAThreadTest()
    {
        core.music.setModulePath(QStringLiteral(KINETAR_AUDIO_MODULE));
        core.rehearsal.setLimits(ServoLimits {}); // no ramp: the first tick plays
        loadTable(core.editor, tableOf({ { 100, 10 }, { 400, 20 }, { 200, 10 } }));
        song = folder.path(QStringLiteral("piosenka.wav"));
        EXPECT_TRUE(SyntheticSong::writeWav(song, SyntheticSong::drums({ 120, 0.2, 10, 1 }, 11025), 11025, 1));
    }

    void openSong(std::int64_t offsetMs = 0)
    {
        SongCompanion companion;
        companion.audio = QStringLiteral("piosenka.wav");
        companion.audioOffsetMs = offsetMs;
        companion.tempoBpm = 120;
        companion.unit = StepUnit::Beat;
        const QString sequence = folder.path(QStringLiteral("taniec.seq"));
        companion.write(SongCompanion::pathBeside(sequence));
        core.music.openBeside(sequence);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !core.music.isLoading(); }, 60'000));
        EXPECT_EQ(core.music.fileName(), song);
    }

    InTemporaryDirectory folder;
    ProgramCore core;
    QString song;
};

// The player is asked for as soon as the song is decoded; F5 made while it
// is still being made returns at once, and the song is sought to the first
// tick played and started once the player is there.
TEST_F(SongOnAThreadTest, F5WhileThePlayerIsBeingMadePlaysOnceItIsThere)
{
    Record record;
    SongPlayerThread thread;
    int asked = 0;
    core.musicPlayback.setPlayerFactory([&](const QString&) {
        ++asked;
        return thread.open(heldUpMaker(record));
    });
    openSong();
    EXPECT_EQ(asked, 1) << "not made once the song was decoded";
    ASSERT_NE(core.musicPlayback.player(), nullptr);

    ASSERT_TRUE(core.rehearsal.playFrom(0));
    core.rehearsal.timer().OnTimer();
    const std::int64_t first = *core.transport.position();
    EXPECT_TRUE(core.musicPlayback.player()->isPlaying());
    EXPECT_FALSE(SongPlayerThread::isMade(*core.musicPlayback.player()));
    EXPECT_TRUE(record.callsSoFar().empty());
    EXPECT_EQ(asked, 1);

    record.letMake();
    const std::string start = seekCall(core.musicPlayback.songSecondsOf(first));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const std::vector<std::string> calls = record.callsSoFar();
            const auto sought = std::find(calls.rbegin(), calls.rend(), start);
            return sought != calls.rend() && sought != calls.rbegin() && *std::prev(sought) == "play";
        },
        10'000))
        << "the song was not started at the first tick played";
    EXPECT_EQ(record.callsSoFar().front(), "made");
    core.rehearsal.stop();
}

// The program's own player: asked for once the song is decoded, on its own
// thread, and there before F5, which then plays it.
TEST_F(SongOnAThreadTest, TheProgramsPlayerIsReadyBeforeF5)
{
    openSong();
    const SongPlayer* const player = core.musicPlayback.player();
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return SongPlayerThread::isMade(*player); }, 30'000));
    EXPECT_EQ(player->error(), QString());
    ASSERT_TRUE(core.rehearsal.playFrom(0));
    core.rehearsal.timer().OnTimer();
    EXPECT_EQ(core.musicPlayback.player(), player) << "F5 made another player";
    EXPECT_TRUE(player->isPlaying());
    core.rehearsal.stop();
    EXPECT_FALSE(player->isPlaying());
}

// "Nowy" takes the song and its player away; its undo brings the song back,
// decoded again, with its grid, and a player of it made again.
TEST_F(SongOnAThreadTest, UndoOfNowyDecodesTheSongAgainAndMakesItsPlayer)
{
    openSong();
    core.music.moveFirstBeat(0.1);
    core.history.nowy();
    EXPECT_TRUE(core.music.fileName().isEmpty());
    EXPECT_FALSE(core.music.song());
    EXPECT_EQ(core.musicPlayback.player(), nullptr);
    core.history.undo();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !core.music.isLoading(); }, 60'000));
    EXPECT_EQ(core.music.fileName(), song);
    ASSERT_TRUE(core.music.song());
    ASSERT_TRUE(core.music.grid());
    EXPECT_DOUBLE_EQ(core.music.grid()->firstBeat(), 0.1);
    EXPECT_EQ(core.music.unit(), StepUnit::Beat);
    const SongPlayer* const player = core.musicPlayback.player();
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return SongPlayerThread::isMade(*player); }, 30'000));
}

// F5 at once, while the program's player is still being made and its song
// loaded: the song starts where it was sent (the run's start plus the
// offset), not from its beginning. Nothing but the player puts it there: the
// clock is held after the first tick, so the rehearsal never seeks it again.
TEST_F(SongOnAThreadTest, F5BeforeTheSongHasLoadedStartsItWhereItWasSent)
{
    // The song is played to a sound server: without one it has nowhere to go.
    const PipeSinkServer server;
    if (!server.why().isEmpty())
        GTEST_SKIP() << "no sound server: " << server.why().toStdString();
    openSong(4000);
    ASSERT_TRUE(core.rehearsal.playFrom(0));
    core.rehearsal.timer().OnTimer();
    core.rehearsal.timer().setEnabled(false); // the clock held: no tick after the first
    ASSERT_TRUE(core.transport.isPlaying());
    const SongPlayer* const player = core.musicPlayback.player();
    ASSERT_NE(player, nullptr);
    const double sent = core.musicPlayback.songSecondsOf(*core.transport.position());
    ASSERT_GE(sent, 4.0);
    // From its beginning it would take four seconds of playing to get there.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return SongPlayerThread::isMade(*player) && player->position() > sent + 0.05; }, 2500))
        << "the song stands at " << player->position() << " s, sent to " << sent << " s";
    EXPECT_EQ(player->error(), QString());
    core.rehearsal.stop();
}

} // namespace

namespace {

// A song that cannot be heard is said in the status line, once, and the
// rehearsal plays on without it.
TEST_F(SongOnAThreadTest, ASongThatCannotBeHeardIsSaidOnceAndTheRehearsalPlaysOn)
{
    int asked = 0;
    core.musicPlayback.setPlayerFactory([&](const QString&) -> std::unique_ptr<SongPlayer> {
        ++asked;
        return nullptr;
    });
    openSong();
    const QString said = QStringLiteral("Muzyka nie gra: the song's player cannot be opened");
    EXPECT_EQ(core.status.text(), said);
    core.status.clear(StatusSource::Music);
    ASSERT_TRUE(core.rehearsal.playFrom(0));
    core.rehearsal.timer().OnTimer();
    core.rehearsal.timer().OnTimer();
    EXPECT_TRUE(core.transport.isPlaying());
    EXPECT_EQ(core.status.text(), QString()) << "said again";
    EXPECT_EQ(asked, 1);
    core.rehearsal.stop();
}

} // namespace
