// SPDX-License-Identifier: GPL-3.0-or-later
// A 5-minute song made here (drums over noise, 126 BPM, first beat at
// 0.35 s), as WAV and MP3: decoding through the audio module beside Qt
// Multimedia's decoder alone on the same file, and finding the beats (the
// tracker and the grid) beside aubio's command-line tools, with the tempo
// and the first beat each of them tells.
#include "audio/AudioModule.h"
#include "audio/BeatGridFit.h"
#include "audio/SongAnalysis.h"
#include "support/SyntheticSong.h"

#include <QAudioDecoder>
#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Main loads the audio engine, writes the synthetic WAV, adds an MP3 when one can be encoded, and
// then walks the same list of songs twice, first for decoding and then for beats. Every timing
// goes through medianMs, whose work leaves its result in variables captured by reference, so the
// counts and beats printed come from the last run. The constants here feed both the song and the
// errors measured against it, so the two stay in step when one is changed.
constexpr double Bpm = 126;
constexpr double FirstBeat = 0.35;
constexpr double Seconds = 300;
// Odd, so that the median is a measured time, and at least 1, since medianMs indexes the list
// without checking that it is filled. With three runs, one slow first run cannot set the figure.
constexpr int Runs = 3;

// Calls the work Runs times in a row with nothing reset in between, so the work must overwrite its
// results and not add to them. Index 3 / 2 = 1 of the sorted times is the middle one.
double medianMs(const std::function<void()>& work)
{
    std::vector<double> times;
    for (int run = 0; run < Runs; ++run) {
        QElapsedTimer clock;
        clock.start();
        work();
        times.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Qt Multimedia's decoder alone: the file by name, the samples in the
// decoder's own format, touched once.
// With `convertingItself`, the decoder also mixing the channels and
// converting the rate (GStreamer's converter), from the file's bytes in
// memory: how the module decoded before it did that itself.
qint64 decodeAlone(const QString& file, bool convertingItself)
{
    QAudioDecoder decoder;
    QFile source(file);
    QByteArray bytes;
    // The buffer reads the array through this pointer, so the array is filled before the buffer is
    // opened.
    QBuffer memory(&bytes);
    if (convertingItself) {
        QAudioFormat format;
        format.setChannelCount(1);
        format.setSampleRate(DecodedSong::SampleRate);
        format.setSampleFormat(QAudioFormat::Float);
        decoder.setAudioFormat(format);
        source.open(QIODevice::ReadOnly);
        bytes = source.readAll();
        memory.open(QIODevice::ReadOnly);
        decoder.setSourceDevice(&memory);
    } else {
        decoder.setSource(QUrl::fromLocalFile(file));
    }
    // The decoder delivers through signals, so a local event loop keeps this call blocking until
    // the decoder finishes or fails; either one ends the loop.
    QEventLoop loop;
    qint64 frames = 0;
    // Gathers the first byte of each buffer so that the samples are really read. A sum of single
    // bytes stays far below the 1e30 tested at the end, so the frame count is what gets returned.
    float sink = 0;
    QObject::connect(&decoder, &QAudioDecoder::bufferReady, [&] {
        const QAudioBuffer buffer = decoder.read();
        frames += buffer.frameCount();
        sink += static_cast<float>(buffer.constData<char>()[0]);
    });
    QObject::connect(&decoder, &QAudioDecoder::finished, &loop, &QEventLoop::quit);
    // The overload is named because error is also the getter. After a failure, the frames counted
    // so far are returned.
    QObject::connect(
        &decoder, qOverload<QAudioDecoder::Error>(&QAudioDecoder::error), &loop, [&](QAudioDecoder::Error) {
            std::printf("  the decoder alone failed: %s\n", qPrintable(decoder.errorString()));
            loop.quit();
        });
    decoder.start();
    loop.exec();
    return sink > 1e30f ? 0 : frames;
}

// Distance in milliseconds to the nearest beat of the true grid, so a first beat that is whole
// beats late counts as exact. With a period of 0.476 s, 0.80 s lies 0.45 s past the first beat but
// 0.026 s before the next, giving 26.2 ms. The 100 added periods keep fmod's argument positive for
// times somewhat before the true beat.
double firstBeatError(double first)
{
    const double period = 60 / Bpm;
    double off = std::fmod(first - FirstBeat + 100 * period, period);
    return std::min(off, period - off) * 1000;
}

// aubiotrack's beats (seconds, one a line) and its time.
std::vector<double> aubioBeats(const QString& tool, const QString& file, double& ms)
{
    std::vector<double> beats;
    QByteArray output;
    // Starting the process is part of the time; parsing its output is not. A tool that fails to
    // start leaves the output empty, and so the list of beats too.
    ms = medianMs([&] {
        QProcess process;
        process.start(tool, { QStringLiteral("-i"), file });
        process.waitForFinished(300'000);
        output = process.readAllStandardOutput();
    });
    for (const QByteArray& line : output.split('\n')) {
        // Lines that are not a number, such as the empty piece after the last newline, are
        // skipped.
        bool ok = false;
        const double t = line.trimmed().toDouble(&ok);
        if (ok)
            beats.push_back(t);
    }
    return beats;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString module = QStringLiteral(KINETAR_AUDIO_MODULE);
    QString why;
    AudioEngine* const engine = AudioModule::engine(module, why);
    if (engine == nullptr) {
        std::printf("%s\n", qPrintable(why));
        return 1;
    }
    // Removes both songs when main returns, on the early returns as well.
    QTemporaryDir folder;
    const QString wav = folder.filePath(QStringLiteral("song.wav"));
    const QString mp3 = folder.filePath(QStringLiteral("song.mp3"));
    if (!SyntheticSong::writeWav(wav, SyntheticSong::drums({ Bpm, FirstBeat, Seconds, 1 }, 44100), 44100, 2)) {
        std::printf("cannot write %s\n", qPrintable(wav));
        return 1;
    }
    std::vector<QString> songs { wav };
    if (SyntheticSong::encode(wav, QStringLiteral("mp3"), mp3, why))
        songs.push_back(mp3);
    else
        std::printf("no MP3: %s\n", qPrintable(why));

    std::printf(
        "A %.0f-second song at %.0f BPM, first beat %.2f s; median of %d runs\n\n", Seconds, Bpm, FirstBeat, Runs);
    std::printf("Decoding\n");
    for (const QString& song : songs) {
        // Stays false, so no run is cut short.
        const std::atomic_bool cancelled { false };
        DecodedSong decoded;
        const double ours = medianMs([&] {
            engine->decode(
                song, decoded, [](double) {}, cancelled);
        });
        qint64 frames = 0;
        const double alone = medianMs([&] { frames = decodeAlone(song, false); });
        // Its frame count is dropped: the one printed belongs to the decoder's own format.
        const double convertingItself = medianMs([&] { decodeAlone(song, true); });
        std::printf("  %s: the audio module %.0f ms (%zu mono samples at %d Hz), the decoder alone %.0f ms "
                    "(%lld frames in its own format): %.2fx; the decoder converting to one channel at %d Hz "
                    "itself, from memory, %.0f ms\n",
            qPrintable(QFileInfo(song).suffix()), ours, decoded.samples.size(), DecodedSong::SampleRate, alone,
            static_cast<long long>(frames), ours / alone, DecodedSong::SampleRate, convertingItself);
    }

    std::printf("\nBeats (decoding included)\n");
    for (const QString& song : songs) {
        SongAnalysis::Result result;
        // Takes the module's path and the file, not the samples decoded above, so each run pays
        // for decoding again.
        const double ms = medianMs([&] {
            const std::atomic_bool cancelled { false };
            result = SongAnalysis::analyse(
                module, song, [](int) {}, cancelled);
        });
        if (result.grid) {
            std::printf("  %s: Kinetar %.0f ms: %.2f BPM (%+.3f %%), first beat %.3f s (%.1f ms off), %zu raw beats\n",
                qPrintable(QFileInfo(song).suffix()), ms, result.grid->bpm(), (result.grid->bpm() / Bpm - 1) * 100,
                result.grid->firstBeat(), firstBeatError(result.grid->firstBeat()), result.rawBeats.size());
        } else {
            std::printf("  %s: Kinetar %.0f ms: no grid (%s)\n", qPrintable(QFileInfo(song).suffix()), ms,
                qPrintable(result.error));
        }
        // Without the tool only the comparison is left out; the next song is still analysed.
        const QString aubiotrack = QStandardPaths::findExecutable(QStringLiteral("aubiotrack"));
        if (aubiotrack.isEmpty()) {
            std::printf("  aubiotrack is not installed (Debian package aubio-tools)\n");
            continue;
        }
        double aubioMs = 0;
        const std::vector<double> beats = aubioBeats(aubiotrack, song, aubioMs);
        // One interval needs two beats, so a single beat is reported as none and the median below
        // has something to index.
        if (beats.size() < 2) {
            std::printf("  aubiotrack %.0f ms: no beats\n", aubioMs);
            continue;
        }
        std::vector<double> intervals;
        for (std::size_t i = 1; i < beats.size(); ++i)
            intervals.push_back(beats[i] - beats[i - 1]);
        // Only the middle element has to be in its sorted place. Intervals of 0.47, 0.95 and 0.48
        // s give 0.48 s, or 125 BPM, so one missed beat does not shift the tempo.
        std::nth_element(
            intervals.begin(), intervals.begin() + static_cast<std::ptrdiff_t>(intervals.size() / 2), intervals.end());
        const double ownBpm = 60 / intervals[intervals.size() / 2];
        // Fitting our grid to the other tracker's beats shows the grid's share apart from our
        // tracker's. If no grid fits, zeros are printed.
        const std::optional<BeatGrid> fitted = BeatGridFit::fit(beats, {});
        std::printf("  %s: aubiotrack %.0f ms: its median beat %.2f BPM (%+.3f %%), first beat %.3f s (%.1f ms off); "
                    "our grid on its beats %.2f BPM, first %.3f s\n",
            qPrintable(QFileInfo(song).suffix()), aubioMs, ownBpm, (ownBpm / Bpm - 1) * 100, beats.front(),
            firstBeatError(beats.front()), fitted ? fitted->bpm() : 0.0, fitted ? fitted->firstBeat() : 0.0);
    }
    return 0;
}
