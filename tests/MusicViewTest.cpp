// SPDX-License-Identifier: GPL-3.0-or-later
// The song in the sequence view: loaded through the audio module from a
// song made here, its waveform and beat grid drawn under the curves of the
// real view offscreen, the user's corrections, the step unit, a song that
// cannot be decoded and a dropped file.
#include "editor/MusicTrack.h"
#include "support/InTemporaryDirectory.h"
#include "support/ProgramFixture.h"
#include "support/SequenceFixtures.h"
#include "support/SyntheticSong.h"
#include "ui/sequenceview/BeatGridLayer.h"
#include "ui/sequenceview/MusicControls.h"
#include "ui/sequenceview/SequenceChart.h"
#include "ui/sequenceview/SequenceView.h"
#include "ui/sequenceview/StepListModel.h"
#include "ui/sequenceview/WaveformLayer.h"

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The tempo and first beat that the synthetic song is made with, so the tests can check what the
// track finds against known values. At 100 BPM a beat lasts 0.6 s, and beat 4 falls at 0.37 + 4 ×
// 0.6 = 2.77 s.
constexpr double Bpm = 100;
constexpr double FirstBeat = 0.37;

// Each test gets a short run and a freshly written WAV, with the sequence view open at a fixed
// size. Tests either load the WAV through the view and wait for the track, or set a grid on the
// track directly, then check the track, the chart's layers and the step list against each other.
// Chart positions are in ticks, so seconds are divided by the tick length, 0.05 s in half-second
// units.
class MusicViewTest : public ProgramFixture {
protected:
    MusicViewTest()
    {
        // The path comes from the build and has to be set before a test loads a song.
        core.music.setModulePath(QStringLiteral(KINETAR_AUDIO_MODULE));
        // 15 s of run: 10 units into step 1 (20 ticks each), 10 into step 2.
        loadTable(editor, tableOf({ { 100, 10 }, { 400, 10 }, { 200, 1 } }));
        song = folder.path(QStringLiteral("piosenka.wav"));
        EXPECT_TRUE(SyntheticSong::writeWav(song, SyntheticSong::drums({ Bpm, FirstBeat, 16, 3 }, 22050), 22050, 1));
        openSequenceView();
        // A fixed size keeps the pixel scale of the chart the same in each test; the zero wait
        // lets pending events, such as the resize, be handled before anything is measured.
        view.resize(1000, 700);
        QTest::qWait(0);
    }

    // Loads a song through the view and waits for the track to take it and
    // its beats; how often the waveform was there before the grid.
    int loadSong(const QString& fileName)
    {
        int waveformFirst = 0;
        // Counts the changes at which the song is already there but its grid is not, which is the
        // stage between decoding and finding the beats.
        const QMetaObject::Connection counted = QObject::connect(&core.music, &MusicTrack::changed, [&] {
            if (core.music.song() && !core.music.grid())
                ++waveformFirst;
        });
        view.music->load(fileName);
        // The condition is checked at once, so this relies on load() having marked the track as
        // loading before it returns.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !core.music.isLoading(); }, 60'000)) << "the song was not taken";
        EXPECT_TRUE(core.music.song());
        // The lambda holds a reference to the local counter, so the connection must not outlive
        // this call.
        QObject::disconnect(counted);
        return waveformFirst;
    }

    QImage drawn()
    {
        view.chart->viewport()->repaint();
        return view.chart->viewport()->grab().toImage();
    }
    // Whether the columns of the picture around x hold a colour within the plot.
    bool columnHolds(const QImage& image, double x, const QColor& colour)
    {
        // Positions come in logical pixels while the image is in device pixels. With a ratio of 2,
        // x = 100 searches columns 198 to 202. The comparison is exact, so a blended pixel does
        // not count; one pixel of the pure colour is enough.
        const QRectF plot = view.chart->plotArea();
        const double ratio = image.devicePixelRatio();
        for (int column = static_cast<int>((x - 1) * ratio); column <= static_cast<int>((x + 1) * ratio); ++column)
            for (int y = static_cast<int>(plot.top() + 1); y < static_cast<int>(plot.bottom()); ++y)
                if (image.pixelColor(column, static_cast<int>(y * ratio)) == colour)
                    return true;
        return false;
    }

    InTemporaryDirectory folder;
    QString song;
    // Refers to the view owned by the base fixture, which is built before this class's members and
    // destroyed after them.
    SequenceView& view = windows.sequenceView;
};

TEST_F(MusicViewTest, TheWaveformAndTheBeatGridLieUnderTheCurvesAndZoomWithThem)
{
    // Looks for the module among the files mapped into this process, as Linux lists them. The
    // check before loading holds only if no earlier test in the same process has left the module
    // mapped.
    const auto moduleLoaded = [] {
        QFile maps(QStringLiteral("/proc/self/maps"));
        return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("kinetar-audio");
    };
    EXPECT_FALSE(moduleLoaded()) << "the audio module is loaded before any song";
    EXPECT_EQ(loadSong(song), 1); // the waveform drawn while the beats are still being found
    EXPECT_TRUE(moduleLoaded());
    ASSERT_TRUE(core.music.grid());
    EXPECT_NEAR(core.music.grid()->bpm(), Bpm, 0.5);
    EXPECT_NEAR(core.music.grid()->firstBeat(), FirstBeat, 0.03);
    EXPECT_TRUE(view.music->label->text().contains(QStringLiteral("piosenka.wav")));

    // One column per pixel of the plot: near silence before the first beat,
    // the drums after it.
    const WaveformLayer& waveform = *view.chart->waveform();
    const auto& columns = waveform.columns();
    ASSERT_EQ(columns.size(), static_cast<std::size_t>(std::floor(view.chart->plotArea().width())));
    // Turns a time into a tick, the tick into an x in the viewport, and that into an index counted
    // from the plot's left edge: 0.1 s is tick 2. A time outside the plot makes at() throw.
    const auto columnAt = [&](double seconds) {
        const double x = view.chart->xOfTick(seconds / 0.05) - view.chart->plotArea().left();
        return columns.at(static_cast<std::size_t>(x));
    };
    EXPECT_LT(columnAt(0.1).high - columnAt(0.1).low, 0.2f);
    EXPECT_GT(columnAt(FirstBeat + 0.005).high - columnAt(FirstBeat + 0.005).low, 0.5f);

    // A line on every beat, every fourth stronger, the first its own.
    const auto checkGrid = [&] {
        // The lines are fetched anew on each call, so the same check serves before and after
        // zooming. Positions are worked out from the grid that was found, not from the constants,
        // since detection is only near them.
        const auto& lines = view.chart->beatGrid()->lines();
        ASSERT_GE(lines.size(), 8u);
        const double period = core.music.grid()->period();
        const double first = core.music.grid()->firstBeat();
        for (const BeatGridLayer::Line& line : lines) {
            EXPECT_NEAR(line.x, view.chart->xOfTick((first + static_cast<double>(line.beat) * period) / 0.05), 1e-6);
            EXPECT_EQ(line.strong, line.beat % 4 == 0);
        }
    };
    checkGrid();
    QImage image = drawn();
    double firstX = 0;
    ASSERT_TRUE(view.chart->beatGrid()->firstBeatX(firstX));
    EXPECT_TRUE(columnHolds(image, firstX, BeatGridLayer::FirstBeatColour));
    // Ten milliseconds after the first beat, where the drum is sounding. The extra pixel in the
    // search below makes its window start here instead of one pixel earlier, away from the line of
    // the first beat.
    const double drumsX = view.chart->xOfTick((FirstBeat + 0.01) / 0.05);
    EXPECT_TRUE(columnHolds(image, drumsX + 1, WaveformLayer::WaveColour));

    // Zoomed in, both are laid out again on the new scale.
    view.chart->setFocus();
    for (int k = 0; k < 4; ++k)
        QTest::keyClick(view.chart, Qt::Key_Plus);
    ASSERT_LT(view.chart->shownTo() - view.chart->shownFrom(), 200);
    checkGrid();
    EXPECT_EQ(waveform.columns().size(), columns.size());

    // Removing the song must empty both layers, the grid found for it included.
    view.music->usun->trigger();
    EXPECT_FALSE(core.music.song());
    EXPECT_TRUE(view.chart->waveform()->columns().empty());
    EXPECT_TRUE(view.chart->beatGrid()->lines().empty());
}

TEST_F(MusicViewTest, ABeatUnitStretchesTheTimeAxisAndTheListCountsBeats)
{
    // A tempo alone gives the track a grid, so the beat unit can be chosen without loading a song.
    core.music.setBpm(Bpm);
    // The count is taken once and used for both units: a unit changes how long a tick lasts, not
    // how many there are. The run's 300 ticks take 15 s at 0.05 s, and 18 s at 0.06 s, a tenth of
    // a 0.6 s beat.
    const std::int64_t ticks = view.trajectory()->tickCount();
    EXPECT_NEAR(view.chart->timeAxis()->max(), static_cast<double>(ticks) * 0.05, 1e-9);
    const auto length
        = [&](int row) { return view.steps->data(view.steps->index(row, StepListModel::LengthColumn)).toString(); };
    EXPECT_EQ(length(2), QStringLiteral("5,00"));

    view.music->unitBeat->trigger();
    EXPECT_EQ(core.music.unit(), StepUnit::Beat);
    EXPECT_NEAR(view.chart->timeAxis()->max(), static_cast<double>(ticks) * 0.06, 1e-9);
    EXPECT_EQ(length(1), QStringLiteral("20 ud. · 12,00 s")); // step 1: twice its time
    EXPECT_EQ(length(2), QStringLiteral("10 ud. · 6,00 s"));
    EXPECT_EQ(view.steps->headerData(StepListModel::LengthColumn, Qt::Horizontal).toString(),
        QStringLiteral("Długość [ud. · s]"));
    EXPECT_EQ(core.rehearsal.tickNs(), 60'000'000);
    EXPECT_TRUE(view.totalLabel->text().contains(StepListModel::secondsText(ticks, 0.06) + QStringLiteral(" s")))
        << view.totalLabel->text().toStdString();

    // A half beat lasts 0.3 s, so step 2's time of 10 gives 3 s, still counted in whole beats as
    // 5.
    view.music->unitHalfBeat->trigger();
    EXPECT_EQ(length(2), QStringLiteral("5 ud. · 3,00 s")); // ten half beats
    view.music->unitHalfSecond->trigger();
    EXPECT_EQ(length(2), QStringLiteral("5,00"));
    EXPECT_EQ(core.rehearsal.tickNs(), 50'000'000);
}

TEST_F(MusicViewTest, TheTempoIsTappedWithTAndTheFirstBeatDraggedOnTheCurves)
{
    view.stepList->setFocus();
    QTest::keyClick(view.stepList, Qt::Key_T);
    EXPECT_EQ(view.music->label->text(), QStringLiteral("Stukanie tempa: 1 z 8"));
    // These eight taps are enough for a tempo without the one from the key. Their times are given,
    // not measured, so half a second apart is exactly 120 BPM.
    for (int k = 0; k < 8; ++k)
        view.music->tap(100.0 + k * 0.5);
    ASSERT_TRUE(core.music.grid());
    EXPECT_NEAR(core.music.grid()->bpm(), 120.0, 1e-6);
    // Goes from 120 to 240, back to 120 and then to 60, which makes the beat period one second for
    // the drag below.
    view.music->doubled->trigger();
    view.music->halved->trigger();
    view.music->halved->trigger();
    EXPECT_NEAR(core.music.grid()->bpm(), 60.0, 1e-6);
    core.music.moveFirstBeat(0.6); // away from the step boundaries

    double x = 0;
    ASSERT_TRUE(view.chart->beatGrid()->firstBeatX(x));
    const QPointF from(x, view.chart->plotArea().top() + 10);
    const double shownFrom = view.chart->shownFrom();
    QWidget* area = view.chart->viewport();
    QTest::mousePress(area, Qt::LeftButton, {}, from.toPoint());
    QTest::mouseMove(area, (from + QPointF(30, 0)).toPoint());
    QTest::mouseRelease(area, Qt::LeftButton, {}, (from + QPointF(30, 0)).toPoint());
    // Mouse events carry whole pixels, so the expected shift is measured from the rounded press
    // point. The grid moves by the distance dragged: a shift of 0.5 s would take 0.6 to 1.1, which
    // wraps to 0.1 as the earliest beat.
    const double moved
        = (view.chart->tickAtX(from.toPoint().x() + 30) - view.chart->tickAtX(from.toPoint().x())) * 0.05;
    // The grid moved whole: its first beat is its earliest in the song (60 BPM: one a second).
    EXPECT_NEAR(core.music.grid()->firstBeat(), std::fmod(0.6 + moved, 1.0), 1e-6);
    EXPECT_DOUBLE_EQ(view.chart->shownFrom(), shownFrom); // the drag is not a pan
}

TEST_F(MusicViewTest, ASongThatCannotBeDecodedIsNamedAndChangesNothing)
{
    loadSong(song);
    ASSERT_TRUE(core.music.grid());
    // A copy, so that the comparison after the failed load is with the earlier values and not with
    // the track's current grid.
    const BeatGrid grid = *core.music.grid();
    const auto before = core.music.song();
    const QString label = view.music->label->text();
    const QString broken = folder.path(QStringLiteral("zepsuta.mp3"));
    {
        // The inner scope closes the file, so the text is on disk before the view loads it.
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("to nie jest piosenka, tylko tekst\n");
    }
    QString shown;
    QTimer closer;
    // The error appears in a modal box that would wait for a user. The timer fires from the event
    // loop, keeps the box's text and closes it; until a box is up the cast gives null and nothing
    // happens.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown = box->text();
            box->accept();
        }
    });
    closer.start(20);
    view.music->load(broken);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.isEmpty(); }, 60'000));
    // Only the start is compared, as the reason after the colon is left open.
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Nie można wczytać muzyki z pliku „zepsuta.mp3”: ")))
        << shown.toStdString();
    EXPECT_EQ(core.music.song(), before);
    EXPECT_EQ(*core.music.grid(), grid);
    EXPECT_EQ(core.music.fileName(), song);
    EXPECT_EQ(view.music->label->text(), label);
    EXPECT_FALSE(view.chart->waveform()->columns().empty());
}

TEST_F(MusicViewTest, ASongDroppedOnTheViewIsLoaded)
{
    // The events only point to this data, so it has to outlive them.
    QMimeData data;
    data.setUrls({ QUrl::fromLocalFile(song) });
    const QPoint at = view.rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    // sendEvent() delivers before returning, so the answer can be read from the event straight
    // away.
    QApplication::sendEvent(&view, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QSignalSpy changed(&core.music, &MusicTrack::changed);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(&view, &drop);
    EXPECT_TRUE(drop.isAccepted());
    // wait() counts only signals that come after it is called, so this relies on the drop handler
    // returning before the track reports the song.
    ASSERT_TRUE(changed.wait(60'000));
    EXPECT_EQ(core.music.fileName(), song);

    // Two files, or none that is local, are no song.
    QMimeData two;
    two.setUrls({ QUrl::fromLocalFile(song), QUrl::fromLocalFile(song) });
    QDragEnterEvent refused(at, Qt::CopyAction, &two, Qt::LeftButton, {});
    // Clears the flag first, so that it can be set afterwards only by a handler that accepts the
    // drag.
    refused.ignore();
    QApplication::sendEvent(&view, &refused);
    EXPECT_FALSE(refused.isAccepted());
}

} // namespace
