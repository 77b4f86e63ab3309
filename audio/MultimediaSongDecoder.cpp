// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/MultimediaSongDecoder.h"

#include "audio/MonoResampler.h"
#include "audio/Mp3EncoderDelay.h"

#include "model/RegularFile.h"
#include "model/RunError.h"

#include <QAudioBuffer>
#include <QAudioDecoder>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTimer>
#include <QUrl>

#include <cerrno>
#include <cmath>
#include <new>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace MultimediaSongDecoder {
namespace {

// A buffer's samples as floats, whatever format the decoder gave them in.
template <typename Sample>
void convert(const QAudioBuffer& buffer, std::vector<float>& floats, float scale, float offset)
{
    // The template type must match the buffer's own sample format, since the bytes are read as
    // they lie; the switch in decode picks it from that format.
    const Sample* data = buffer.constData<Sample>();
    // Samples of all channels are counted here, not frames, so the interleaving is kept for
    // MonoResampler.
    const auto count = static_cast<std::size_t>(std::max<qsizetype>(0, buffer.sampleCount()));
    floats.resize(count);
    // The offset goes before the scale: an unsigned 8-bit 128 becomes 0, 0 becomes -1 and 255
    // becomes 127/128.
    for (std::size_t i = 0; i < count; ++i)
        floats[i] = (static_cast<float>(data[i]) - offset) * scale;
}

} // namespace

// Returns an empty string on success, otherwise the reason, with song.samples left empty. The call
// blocks in an event loop of its own while the decoder's signals are handled, and progress is
// called from inside that loop on the calling thread.
QString decode(const QString& fileName, DecodedSong& song, const std::function<void(double)>& progress,
    const std::atomic_bool& cancelled)
{
    song.samples.clear();
    // The file opened once, checked as a regular file, and the decoder
    // pointed at that very file through its descriptor: whatever the name
    // leads to by now (a FIFO, a device) never reaches GStreamer.
    int descriptor = -1;
    try {
        descriptor = RegularFile::openForReading(fileName);
    } catch (const RunError& failure) {
        return QString::fromStdString(failure.what());
    }
    // Declared before the decoder, so it runs after the decoder is destroyed: the path under
    // /proc/self/fd leads to the file only while the descriptor is open, and ofFile reads through
    // it once more at the end.
    const auto closing = qScopeGuard([descriptor] { ::close(descriptor); });
    struct stat opened { };
    if (::fstat(descriptor, &opened) != 0)
        return QString::fromStdString(InOutError::fromErrno(errno).what());
    if (opened.st_size == 0)
        return QStringLiteral("the file is empty");
    if (opened.st_size > LargestFile)
        return QStringLiteral("the file is larger than %1 MiB").arg(LargestFile / (1024 * 1024));
    const QString openedFile = QStringLiteral("/proc/self/fd/%1").arg(descriptor);
    if (!QFileInfo::exists(openedFile))
        return QStringLiteral("cannot be decoded (/proc is not mounted)");

    QAudioDecoder decoder;
    // Floats at the file's own rate and channels: the mixing and the rate
    // are ours (MonoResampler).
    QAudioFormat wanted;
    wanted.setSampleFormat(QAudioFormat::Float);
    decoder.setAudioFormat(wanted);
    decoder.setSource(QUrl::fromLocalFile(openedFile));

    QEventLoop loop;
    QString failure;
    // The first reason wins; errors that follow from stopping the decoder do not replace it.
    const auto fail = [&](const QString& why) {
        if (failure.isEmpty())
            failure = why;
        decoder.stop();
        loop.quit();
    };
    // Counted at the resampled rate, whatever the file's: 1800 s at 22050 Hz is 39,690,000
    // samples.
    const auto longest = static_cast<std::size_t>(DecodedSong::LongestSeconds * DecodedSong::SampleRate);
    double done = 0;
    std::optional<MonoResampler> resampler;
    std::vector<float> floats;
    QElapsedTimer sinceLastBuffer;
    sinceLastBuffer.start();
    const auto take = [&] {
        // Restarted before the buffer is looked at, so even an invalid one counts as a sign of
        // life for the watch timer.
        sinceLastBuffer.restart();
        const QAudioBuffer buffer = decoder.read();
        if (!buffer.isValid() || !failure.isEmpty())
            return;
        const QAudioFormat format = buffer.format();
        // The resampler is made at the first buffer, when the rate is known. Its step and filter
        // width hold for that one rate, so a later change ends the decoding.
        if (!resampler || resampler->rate() != format.sampleRate()) {
            if (resampler) {
                fail(QStringLiteral("cannot be decoded (its rate changes from %1 Hz to %2 Hz)")
                         .arg(resampler->rate())
                         .arg(format.sampleRate()));
                return;
            }
            // MonoResampler would raise a rate of 0 to 1 and so put out 22050 samples for each one
            // taken in.
            if (format.sampleRate() < 1) {
                fail(QStringLiteral("cannot be decoded (the decoder gave no rate)"));
                return;
            }
            resampler.emplace(format.sampleRate());
        }
        // Used as it is for floats only; the other cases point it at the converted copy before it
        // is read.
        const float* samples = buffer.constData<float>();
        switch (format.sampleFormat()) {
        case QAudioFormat::Float:
            break;
        case QAudioFormat::Int16:
            convert<qint16>(buffer, floats, 1.0f / 32768.0f, 0.0f);
            samples = floats.data();
            break;
        case QAudioFormat::Int32:
            convert<qint32>(buffer, floats, 1.0f / 2147483648.0f, 0.0f);
            samples = floats.data();
            break;
        case QAudioFormat::UInt8:
            convert<quint8>(buffer, floats, 1.0f / 128.0f, 128.0f);
            samples = floats.data();
            break;
        default:
            fail(QStringLiteral("the decoder gave samples of an unknown format"));
            return;
        }
        // The resampler keeps its window and place between calls, so buffers must be pushed in
        // order and join without a seam.
        resampler->push(samples, static_cast<std::size_t>(std::max<qsizetype>(0, buffer.frameCount())),
            format.channelCount(), song.samples);
        // Checked after the push, so the samples overshoot the limit by one buffer's worth at
        // most.
        if (song.samples.size() > longest) {
            fail(QStringLiteral("the song is longer than %1 minutes").arg(DecodedSong::LongestSeconds / 60));
            return;
        }
        // The length is known once the decoder has looked at the file.
        if (decoder.duration() > 0) {
            // Taking the larger value keeps the progress from running backwards.
            done = std::max(done, static_cast<double>(decoder.position()) / static_cast<double>(decoder.duration()));
            progress(std::min(done, 1.0));
        }
    };
    // Nothing thrown crosses the event loop: a song too big for the memory left fails alone.
    QObject::connect(&decoder, &QAudioDecoder::bufferReady, &loop, [&] {
        try {
            take();
        } catch (const std::bad_alloc&) {
            fail(QStringLiteral("too little memory for the song"));
        }
    });
    QObject::connect(&decoder, &QAudioDecoder::finished, &loop, &QEventLoop::quit);
    QObject::connect(&decoder, qOverload<QAudioDecoder::Error>(&QAudioDecoder::error), &loop,
        [&](QAudioDecoder::Error) { fail(QStringLiteral("cannot be decoded (%1)").arg(decoder.errorString())); });
    // Cancelling, and a decoder that hangs on a damaged file.
    QTimer watch;
    // The flag raises no event of its own, so it is polled; a cancel takes precedence over the
    // hang check.
    QObject::connect(&watch, &QTimer::timeout, &loop, [&] {
        if (cancelled.load())
            fail(QStringLiteral("cancelled"));
        else if (sinceLastBuffer.elapsed() > SilentDecoderMs)
            fail(QStringLiteral("cannot be decoded (the decoder gave nothing for %1 s)").arg(SilentDecoderMs / 1000));
    });
    watch.start(50);
    decoder.start();
    // Quitting a loop that does not run yet has no effect, so an error already there after start
    // must keep exec from being entered.
    if (decoder.error() != QAudioDecoder::NoError)
        fail(QStringLiteral("cannot be decoded (%1)").arg(decoder.errorString()));
    else
        loop.exec();
    decoder.stop();
    // The silence an MP3 encoder and decoder put before the song, which
    // GStreamer keeps.
    if (const Mp3EncoderDelay::Lead lead = Mp3EncoderDelay::ofFile(descriptor);
        lead.sampleRate > 0 && failure.isEmpty()) {
        // The lead is counted at the file's rate and scaled to ours: 1105 samples at 44100 Hz are
        // 552.5 here, rounded to 553. A song shorter than that is emptied whole and reported below
        // as having no sound.
        const auto silence = static_cast<std::size_t>(
            std::llround(static_cast<double>(lead.samples) * DecodedSong::SampleRate / lead.sampleRate));
        song.samples.erase(song.samples.begin(),
            song.samples.begin() + static_cast<std::ptrdiff_t>(std::min(silence, song.samples.size())));
    }
    if (failure.isEmpty() && song.samples.empty())
        failure = QStringLiteral("cannot be decoded (no sound in it)");
    // Samples gathered before a failure or a cancel are not handed on as a shorter song.
    if (!failure.isEmpty())
        song.samples = {};
    return failure;
}

} // namespace MultimediaSongDecoder
