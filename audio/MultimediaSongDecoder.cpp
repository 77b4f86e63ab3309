// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/MultimediaSongDecoder.h"

#include "audio/Mp3EncoderDelay.h"

#include "model/RegularFile.h"
#include "model/RunError.h"

#include <QAudioBuffer>
#include <QAudioDecoder>
#include <QBuffer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

#include <cmath>
#include <new>

namespace MultimediaSongDecoder {
namespace {

// The mono samples of a buffer in whatever format the decoder gave it.
template <typename Sample>
void appendMixed(const QAudioBuffer& buffer, std::vector<float>& samples, float scale, float offset)
{
    const Sample* data = buffer.constData<Sample>();
    const auto channels = static_cast<std::size_t>(std::max(1, buffer.format().channelCount()));
    const auto frames = static_cast<std::size_t>(std::max<qsizetype>(0, buffer.frameCount()));
    const std::size_t start = samples.size();
    samples.resize(start + frames);
    float* out = samples.data() + start;
    const float mixed = scale / static_cast<float>(channels);
    for (std::size_t f = 0; f < frames; ++f) {
        float sum = 0;
        for (std::size_t c = 0; c < channels; ++c)
            sum += static_cast<float>(data[f * channels + c]) - offset;
        out[f] = sum * mixed;
    }
}

} // namespace

QString decode(const QString& fileName, DecodedSong& song, const std::function<void(double)>& progress,
    const std::atomic_bool& cancelled)
{
    song.samples.clear();
    // The size the name shows now, to read no more than the file holds:
    // the reader checks what the name leads to again, and a file that grew
    // in between is read up to that size and one byte, which tells.
    const qint64 shown = QFileInfo(fileName).size();
    if (shown > LargestFile)
        return QStringLiteral("the file is larger than %1 MiB").arg(LargestFile / (1024 * 1024));
    QByteArray bytes;
    try {
        bytes = RegularFile::readAtMost(fileName, std::max<qsizetype>(shown, 0) + 1);
    } catch (const RunError& failure) {
        return QString::fromStdString(failure.what());
    }
    if (bytes.isEmpty())
        return QStringLiteral("the file is empty");
    if (bytes.size() > shown)
        return QStringLiteral("the file changed while it was read");

    QBuffer source(&bytes);
    source.open(QIODevice::ReadOnly);
    QAudioDecoder decoder;
    QAudioFormat wanted;
    wanted.setChannelCount(1);
    wanted.setSampleRate(DecodedSong::SampleRate);
    wanted.setSampleFormat(QAudioFormat::Float);
    decoder.setAudioFormat(wanted);
    decoder.setSourceDevice(&source);

    QEventLoop loop;
    QString failure;
    const auto fail = [&](const QString& why) {
        if (failure.isEmpty())
            failure = why;
        decoder.stop();
        loop.quit();
    };
    const auto longest = static_cast<std::size_t>(DecodedSong::LongestSeconds * DecodedSong::SampleRate);
    double done = 0;
    QElapsedTimer sinceLastBuffer;
    sinceLastBuffer.start();
    const auto take = [&] {
        sinceLastBuffer.restart();
        const QAudioBuffer buffer = decoder.read();
        if (!buffer.isValid() || !failure.isEmpty())
            return;
        const QAudioFormat format = buffer.format();
        if (format.sampleRate() != DecodedSong::SampleRate) {
            fail(QStringLiteral("the decoder gave %1 Hz instead of %2 Hz")
                     .arg(format.sampleRate())
                     .arg(DecodedSong::SampleRate));
            return;
        }
        switch (format.sampleFormat()) {
        case QAudioFormat::Float:
            appendMixed<float>(buffer, song.samples, 1.0f, 0.0f);
            break;
        case QAudioFormat::Int16:
            appendMixed<qint16>(buffer, song.samples, 1.0f / 32768.0f, 0.0f);
            break;
        case QAudioFormat::Int32:
            appendMixed<qint32>(buffer, song.samples, 1.0f / 2147483648.0f, 0.0f);
            break;
        case QAudioFormat::UInt8:
            appendMixed<quint8>(buffer, song.samples, 1.0f / 128.0f, 128.0f);
            break;
        default:
            fail(QStringLiteral("the decoder gave samples of an unknown format"));
            return;
        }
        if (song.samples.size() > longest) {
            fail(QStringLiteral("the song is longer than %1 minutes").arg(DecodedSong::LongestSeconds / 60));
            return;
        }
        // GStreamer reads ahead and back (the end of a file for its
        // length): the part done is the furthest it has read.
        done = std::max(done, static_cast<double>(source.pos()) / static_cast<double>(bytes.size()));
        progress(done);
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
    QObject::connect(&watch, &QTimer::timeout, &loop, [&] {
        if (cancelled.load())
            fail(QStringLiteral("cancelled"));
        else if (sinceLastBuffer.elapsed() > SilentDecoderMs)
            fail(QStringLiteral("cannot be decoded (the decoder gave nothing for %1 s)").arg(SilentDecoderMs / 1000));
    });
    watch.start(50);
    decoder.start();
    if (decoder.error() != QAudioDecoder::NoError)
        fail(QStringLiteral("cannot be decoded (%1)").arg(decoder.errorString()));
    else
        loop.exec();
    decoder.stop();
    // The silence an MP3 encoder and decoder put before the song, which
    // GStreamer keeps.
    if (const Mp3EncoderDelay::Lead lead = Mp3EncoderDelay::of(bytes); lead.sampleRate > 0 && failure.isEmpty()) {
        const auto silence = static_cast<std::size_t>(
            std::llround(static_cast<double>(lead.samples) * DecodedSong::SampleRate / lead.sampleRate));
        song.samples.erase(song.samples.begin(),
            song.samples.begin() + static_cast<std::ptrdiff_t>(std::min(silence, song.samples.size())));
    }
    if (failure.isEmpty() && song.samples.empty())
        failure = QStringLiteral("cannot be decoded (no sound in it)");
    if (!failure.isEmpty())
        song.samples = {};
    return failure;
}

} // namespace MultimediaSongDecoder
