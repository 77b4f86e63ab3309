// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/MultimediaSongPlayer.h"

#include "audio/DecodedSong.h"
#include "audio/Mp3EncoderDelay.h"
#include "model/RegularFile.h"
#include "model/RunError.h"

#include <QAudioBuffer>
#include <QAudioDecoder>
#include <QAudioDevice>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include <unistd.h>

namespace {

using SteadyClock = std::chrono::steady_clock;

// The song is decoded into memory as the file's own 16-bit samples and fed
// to a stream of the sound server (QAudioSink) by us, not played by Qt's
// media player: that player runs GStreamer on the system clock and keeps
// its sound on it by cutting pieces out of it (tens of milliseconds at a
// time, seconds after a start), so what it reports as its position is not
// what is heard. Here the position is worked out from what the server
// says it has played, and the rate is ours to set without a stall.
class Player final : public SongPlayer {
public:
    explicit Player(const QString& fileName)
        : m_feed(*this)
    {
        // As the analysis does: the file is opened once as a regular file
        // and the decoder reads that very file through its descriptor,
        // whatever the name leads to later.
        try {
            m_descriptor = RegularFile::openForReading(fileName);
        } catch (const RunError& failure) {
            m_error = QString::fromStdString(failure.what());
            return;
        }
        // The silence an MP3 encoder and decoder put before the song is
        // left out, as the analysis leaves it out: the beats it found are
        // where they are heard.
        m_lead = Mp3EncoderDelay::ofFile(m_descriptor);
        QAudioFormat wanted;
        wanted.setSampleFormat(QAudioFormat::Int16);
        m_decoder.setAudioFormat(wanted);
        QObject::connect(&m_decoder, &QAudioDecoder::bufferReady, &m_decoder, [this] { takeDecoded(); });
        QObject::connect(&m_decoder, qOverload<QAudioDecoder::Error>(&QAudioDecoder::error), &m_decoder,
            [this](QAudioDecoder::Error) {
                if (m_frames == 0)
                    m_error = QStringLiteral("the song cannot be played (%1)").arg(m_decoder.errorString());
            });
        m_decoder.setSource(QUrl::fromLocalFile(QStringLiteral("/proc/self/fd/%1").arg(m_descriptor)));
        m_decoder.start();
    }

    ~Player() override
    {
        stopStream();
        m_decoder.stop();
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }

    void seek(double seconds) override
    {
        m_asked = std::max(0.0, seconds);
        m_askedAt = SteadyClock::now();
        if (m_wantPlaying)
            startStream();
    }

    void play() override
    {
        if (m_wantPlaying)
            return;
        m_wantPlaying = true;
        m_askedAt = SteadyClock::now();
        startStream();
    }

    void pause() override
    {
        if (!m_wantPlaying)
            return;
        m_asked = position();
        m_wantPlaying = false;
        stopStream();
    }

    bool isPlaying() const override { return m_wantPlaying; }

    double position() const override
    {
        if (!m_sink || m_segments.empty())
            return m_asked;
        const double heard = heardFrames();
        auto segment = m_segments.rbegin();
        while (segment != m_segments.rend() && segment->frame > heard)
            ++segment;
        if (segment == m_segments.rend())
            return m_segments.front().song;
        return segment->song + (heard - segment->frame) / m_rate * segment->rate;
    }

    void setRate(double rate) override
    {
        if (!(rate > 0.0) || !std::isfinite(rate) || rate == m_songRate)
            return;
        m_songRate = rate;
        // What is fed from now on plays at the new rate; what the server
        // holds still plays at the old one.
        if (!m_sink)
            return;
        m_caughtUp = true; // the start is steered by the rate from now on
        // Segments the server has played past are let go.
        const double heard = heardFrames();
        while (m_segments.size() > 1 && m_segments[1].frame <= heard)
            m_segments.erase(m_segments.begin());
        m_segments.push_back({ static_cast<double>(m_fed), songAtRead(), rate });
    }

    void setMuted(bool muted) override { m_muted = muted; }

    QString error() const override
    {
        if (!m_error.isEmpty())
            return m_error;
        if (m_sink && m_sink->error() == QAudio::FatalError)
            return QStringLiteral("the sound server stopped playing the song");
        return {};
    }

private:
    // The samples handed to the server: read on the window's thread by
    // the sink's own timer.
    class Feed final : public QIODevice {
    public:
        explicit Feed(Player& player)
            : m_player(player)
        {
        }
        bool isSequential() const override { return true; }
        qint64 bytesAvailable() const override { return std::numeric_limits<int>::max(); }

    protected:
        qint64 readData(char* data, qint64 length) override { return m_player.fill(data, length); }
        qint64 writeData(const char*, qint64) override { return -1; }

    private:
        Player& m_player;
    };

    // From this frame fed to the server on, the song plays from `song` at `rate`.
    struct Segment {
        double frame = 0;
        double song = 0;
        double rate = 1;
    };

    // A stream from the server's start-up is this much later than asked
    // before it is made up by starting further into the song.
    static constexpr double CatchUpAbove = 0.005;
    // The server's reports of what it played settle this long after a start.
    static constexpr std::chrono::milliseconds ReportsSettle { 150 };
    // A report of what the server played that comes this much further
    // ahead of the steady clock than the one before is a slip of the report.
    static constexpr double ReportsLeapAbove = 0.05;
    // What the server is given ahead: enough for the window's thread to be
    // held up a while without a gap in the sound, short enough for a new
    // rate to be heard soon (what is heard is worked out from the server's
    // reports either way).
    static constexpr int AheadMs = 250;

    void takeDecoded()
    {
        const QAudioBuffer buffer = m_decoder.read();
        if (!buffer.isValid() || buffer.format().sampleFormat() != QAudioFormat::Int16)
            return;
        const QAudioFormat format = buffer.format();
        if (m_channels == 0) {
            if (format.sampleRate() < 1 || format.channelCount() < 1)
                return;
            m_rate = format.sampleRate();
            m_channels = format.channelCount();
            m_format = format;
            if (m_lead.sampleRate > 0)
                m_leadLeft = static_cast<qsizetype>(
                    std::llround(static_cast<double>(m_lead.samples) * m_rate / m_lead.sampleRate));
        } else if (format.sampleRate() != static_cast<int>(m_rate) || format.channelCount() != m_channels) {
            return; // a stream that changes its format midway is played as far as it kept it
        }
        const qsizetype leftOut = std::min<qsizetype>(m_leadLeft, buffer.frameCount());
        m_leadLeft -= leftOut;
        const qsizetype kept = buffer.frameCount() - leftOut;
        const auto longest = static_cast<qsizetype>(DecodedSong::LongestSeconds * m_rate);
        if (m_frames + kept > longest)
            return;
        try {
            const qint16* samples = buffer.constData<qint16>();
            m_samples.insert(m_samples.end(), samples + leftOut * m_channels, samples + buffer.sampleCount());
        } catch (const std::bad_alloc&) {
            m_error = QStringLiteral("too little memory for the song");
            m_decoder.stop();
            return;
        }
        m_frames += kept;
        if (m_wantPlaying && !m_sink)
            startStream();
    }

    // The frames of this stream the server has played by now. The server's
    // reports come through QAudioSink, whose figure leaps ahead by the
    // server's latency now and then (when it drops the latency it averages)
    // and then never comes back, as it never goes back: a report that
    // leaps further ahead of the one before than the pace of the steady
    // clock allows is its own slip, and the stream is taken to go on at
    // that pace from where the reports stood before it.
    double heardFrames() const
    {
        const double now = std::chrono::duration<double>(SteadyClock::now() - m_startedAt).count();
        const double offset = static_cast<double>(m_sink->processedUSecs()) / 1e6 - now;
        if (!m_heardOffset || offset < *m_heardOffset + ReportsLeapAbove)
            m_heardOffset = offset;
        return std::max(0.0, now + *m_heardOffset) * m_rate;
    }

    // The song's time of the next frame to be fed.
    double songAtRead() const { return m_read / m_rate; }

    void startStream()
    {
        stopStream();
        if (m_channels == 0)
            return; // started once the first samples are decoded
        const QAudioDevice output = QMediaDevices::defaultAudioOutput();
        if (output.isNull()) {
            m_error = QStringLiteral("there is no sound output");
            return;
        }
        m_read = m_asked * m_rate;
        m_fed = 0;
        m_segments = { Segment { 0, m_asked, m_songRate } };
        m_startedAt = SteadyClock::now();
        m_caughtUp = false;
        m_heardOffset.reset();
        m_sink = std::make_unique<QAudioSink>(output, m_format);
        m_sink->setBufferSize(static_cast<qsizetype>(m_format.bytesForDuration(AheadMs * 1000)));
        m_feed.open(QIODevice::ReadOnly);
        m_sink->start(&m_feed);
    }

    void stopStream()
    {
        if (m_sink) {
            m_sink->stop();
            m_sink.reset();
        }
        m_feed.close();
        m_segments.clear();
    }

    // The sound server's stream starts a moment after it is asked to (and
    // the first one only once the first samples are decoded): once its
    // reports of what it played have settled, the song goes on from where
    // it would stand had it started when asked, once.
    void catchUp()
    {
        if (m_caughtUp || SteadyClock::now() - m_startedAt < ReportsSettle || m_sink->processedUSecs() <= 0)
            return;
        m_caughtUp = true;
        const double since = std::chrono::duration<double>(SteadyClock::now() - m_askedAt).count();
        const double late = m_segments.front().song + since * m_segments.front().rate - position();
        if (late <= CatchUpAbove)
            return;
        m_read += late * m_rate;
        m_segments.push_back({ static_cast<double>(m_fed), songAtRead(), m_songRate });
    }

    qint64 fill(char* data, qint64 length)
    {
        if (!m_sink || m_channels == 0)
            return 0;
        catchUp();
        const qint64 frameBytes = static_cast<qint64>(m_channels) * 2;
        const qint64 count = length / frameBytes;
        auto* out = reinterpret_cast<qint16*>(data);
        const auto channels = static_cast<std::size_t>(m_channels);
        for (qint64 f = 0; f < count; ++f) {
            const double at = m_read;
            const auto first = static_cast<qsizetype>(std::floor(at));
            const double part = at - static_cast<double>(first);
            for (std::size_t c = 0; c < channels; ++c) {
                double value = 0;
                if (!m_muted && first >= 0 && first + 1 < m_frames) {
                    const double a = m_samples[static_cast<std::size_t>(first) * channels + c];
                    const double b = m_samples[static_cast<std::size_t>(first + 1) * channels + c];
                    value = a + (b - a) * part;
                }
                out[static_cast<std::size_t>(f) * channels + c] = static_cast<qint16>(std::lround(value));
            }
            m_read += m_songRate;
        }
        m_fed += count;
        return count * frameBytes;
    }

    int m_descriptor = -1;
    QString m_error;
    QAudioDecoder m_decoder;
    Mp3EncoderDelay::Lead m_lead; // an MP3's silence before the song
    qsizetype m_leadLeft = 0; // frames of it still to leave out
    std::vector<qint16> m_samples; // interleaved, as decoded
    qsizetype m_frames = 0;
    double m_rate = 0; // frames a second, the file's
    int m_channels = 0;
    QAudioFormat m_format;

    Feed m_feed;
    std::unique_ptr<QAudioSink> m_sink; // while playing
    std::vector<Segment> m_segments;
    double m_read = 0; // the next frame of the song to feed, with its fraction
    qint64 m_fed = 0; // frames fed to this stream
    double m_asked = 0; // where the song was sought or paused
    SteadyClock::time_point m_askedAt; // when the song was to be at m_asked
    SteadyClock::time_point m_startedAt; // the stream
    bool m_caughtUp = false;
    mutable std::optional<double> m_heardOffset; // the stream's time heard minus the steady time since its start
    double m_songRate = 1;
    bool m_muted = false;
    bool m_wantPlaying = false;
};

} // namespace

namespace MultimediaSongPlayer {

std::unique_ptr<SongPlayer> open(const QString& fileName)
{
    return std::make_unique<Player>(fileName);
}

} // namespace MultimediaSongPlayer
