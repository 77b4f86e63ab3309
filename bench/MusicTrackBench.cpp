// SPDX-License-Identifier: GPL-3.0-or-later
// A 5-minute song (WAV, 44.1 kHz stereo) in the sequence view, each figure
// beside a reference measured in the same run:
// - the song loaded by the view's track (decoded and its envelope made on
//   the analysis's thread, the waveform laid out and drawn; then its beats
//   found and their grid drawn) beside the module's decoder alone on the
//   same file; the window thread's
//   longest stall meanwhile, from a 1 ms timer's gaps, beside its longest
//   gap with nothing loading;
// - the waveform and the beat grid laid out and the chart drawn at the whole
//   run, zoomed in and panned, beside the same chart without a song.
// Run offscreen:
//   QT_QPA_PLATFORM=offscreen bench_music_track [--save picture.png]
#include "audio/AudioModule.h"
#include "editor/MusicTrack.h"
#include "editor/StatusLine.h"
#include "model/StepTable.h"
#include "playback/Trajectory.h"
#include "support/SyntheticSong.h"
#include "ui/sequenceview/SequenceChart.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iterator>
#include <memory>
#include <vector>

namespace {

constexpr double Seconds = 300;
constexpr int Runs = 5;

double medianMs(const std::function<void()>& work, int runs = Runs)
{
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer clock;
        clock.start();
        work();
        times.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The longest gap between the ticks of a 1 ms timer while `until` is false.
double longestGapMs(const std::function<bool()>& until, double limitMs)
{
    QElapsedTimer clock;
    clock.start();
    double last = 0;
    double longest = 0;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    QEventLoop loop;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const double now = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        longest = std::max(longest, now - last);
        last = now;
        if (until() || now > limitMs)
            loop.quit();
    });
    timer.start(1);
    loop.exec();
    return longest;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString module = QStringLiteral(KINETAR_AUDIO_MODULE);
    QString why;
    AudioEngine* const engine = AudioModule::engine(module, why);
    if (engine == nullptr) {
        std::printf("%s\n", qPrintable(why));
        return 1;
    }
    QTemporaryDir folder;
    const QString wav = folder.filePath(QStringLiteral("song.wav"));
    if (!SyntheticSong::writeWav(wav, SyntheticSong::drums({ 126, 0.35, Seconds, 1 }, 44100), 44100, 2)) {
        std::printf("cannot write %s\n", qPrintable(wav));
        return 1;
    }
    // A run as long as the song: 300 steps of 1 s (time 2).
    auto table = std::make_unique<StepTable>();
    table->LastStep = 300;
    for (int k = 0; k <= table->LastStep; ++k) {
        table->Steps[static_cast<std::size_t>(k)].Time = k == 1 ? 1 : 2;
        std::fill(std::begin(table->Steps[static_cast<std::size_t>(k)].Servo),
            std::end(table->Steps[static_cast<std::size_t>(k)].Servo), static_cast<std::uint16_t>(100 + (k % 7) * 40));
    }
    Trajectory run(*table);
    SequenceChart chart(run);
    chart.resize(1200, 600);
    chart.show();
    chart.refresh();
    StatusLine status;
    MusicTrack music(status);
    music.setModulePath(module);

    std::printf("A %.0f-second song, 44.1 kHz stereo WAV; median of %d runs\n\n", Seconds, Runs);
    const double decoderMs = medianMs([&] {
        DecodedSong song;
        const std::atomic_bool cancelled { false };
        engine->decode(
            wav, song, [](double) {}, cancelled);
    });
    const double idleGap = longestGapMs([] { return false; }, 1000);
    std::vector<double> waveforms;
    std::vector<double> loads;
    std::vector<double> gaps;
    for (int k = 0; k < Runs; ++k) {
        music.remove();
        QElapsedTimer clock;
        clock.start();
        double waveformMs = 0;
        const QMetaObject::Connection drawn = QObject::connect(&music, &MusicTrack::changed, [&] {
            chart.musicChanged();
            chart.viewport()->repaint();
            if (waveformMs == 0 && music.song())
                waveformMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        });
        music.load(wav);
        gaps.push_back(longestGapMs([&] { return !music.isLoading(); }, 120'000));
        loads.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        waveforms.push_back(waveformMs);
        QObject::disconnect(drawn);
    }
    for (auto* figures : { &waveforms, &loads, &gaps })
        std::sort(figures->begin(), figures->end());
    std::printf("Loading\n");
    std::printf("  the module's decoder alone     %8.1f ms\n", decoderMs);
    std::printf("  the waveform drawn             %8.1f ms  (%.2f x the decoder)\n", waveforms[Runs / 2],
        waveforms[Runs / 2] / decoderMs);
    std::printf("  the beats found and drawn      %8.1f ms  (%.2f x the decoder)\n", loads[Runs / 2],
        loads[Runs / 2] / decoderMs);
    std::printf("  window thread's longest stall  %8.1f ms  (worst %.1f; idle, nothing loading: %.1f)\n\n",
        gaps[gaps.size() / 2], gaps.back(), idleGap);

    QImage image(chart.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    const auto layOutAndDraw = [&] {
        chart.musicChanged();
        QPainter painter(&image);
        chart.viewport()->render(&painter);
    };
    const auto zoomIn = [&](int notches) {
        for (int k = 0; k < notches; ++k) {
            QKeyEvent plus(QEvent::KeyPress, Qt::Key_Plus, Qt::NoModifier, QStringLiteral("+"));
            QApplication::sendEvent(&chart, &plus);
        }
    };
    std::printf("Laying out and drawing the chart (1200 x 600)     with the song   without\n");
    const auto row = [&](const char* name) {
        const double with = medianMs(layOutAndDraw, 21);
        chart.setMusic(nullptr);
        const double without = medianMs(layOutAndDraw, 21);
        chart.setMusic(&music);
        std::printf("  %-46s %8.2f ms %8.2f ms\n", name, with, without);
    };
    chart.fitAll();
    row("the whole run (5 min)");
    zoomIn(12);
    row("zoomed in (about 21 s)");
    zoomIn(12);
    row("zoomed in (about 1.5 s: samples, not buckets)");
    const QStringList arguments = QCoreApplication::arguments();
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--save")); at >= 0 && at + 1 < arguments.size()) {
        chart.fitAll();
        zoomIn(14);
        layOutAndDraw();
        image.save(arguments.at(at + 1));
    }
    return 0;
}
