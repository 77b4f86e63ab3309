// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/MultimediaSongPlayer.h"

#include "model/RegularFile.h"
#include "model/RunError.h"

#include <QAudioOutput>
#include <QElapsedTimer>
#include <QMediaPlayer>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <utility>

#include <unistd.h>

namespace {

class Player final : public SongPlayer {
public:
    explicit Player(const QString& fileName)
    {
        // As the decoder does: the file is opened once as a regular file and
        // the player reads that very file through its descriptor, whatever
        // the name leads to later.
        try {
            m_descriptor = RegularFile::openForReading(fileName);
        } catch (const RunError& failure) {
            m_error = QString::fromStdString(failure.what());
            return;
        }
        m_player.setAudioOutput(&m_output);
        QObject::connect(&m_player, &QMediaPlayer::mediaStatusChanged, &m_player,
            [this](QMediaPlayer::MediaStatus status) { onStatus(status); });
        QObject::connect(&m_player, &QMediaPlayer::errorOccurred, &m_player,
            [this](QMediaPlayer::Error, const QString& text) { m_error = text; });
        QObject::connect(&m_player, &QMediaPlayer::positionChanged, &m_player, [this](qint64 ms) { noteReport(ms); });
        m_player.setSource(QUrl::fromLocalFile(QStringLiteral("/proc/self/fd/%1").arg(m_descriptor)));
    }

    ~Player() override
    {
        m_player.stop();
        m_player.setSource(QUrl());
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }

    void seek(double seconds) override
    {
        const qint64 ms = std::llround(std::max(0.0, seconds) * 1000.0);
        m_reported.reset();
        if (!ready()) {
            m_pendingMs = ms;
            return;
        }
        m_player.setPosition(ms);
        m_seekedMs = ms;
        m_sinceSeek.start();
        m_seekAtLoad = false;
    }

    void play() override
    {
        m_wantPlaying = true;
        if (ready())
            m_player.play();
    }

    void pause() override
    {
        m_wantPlaying = false;
        m_reported.reset();
        if (ready())
            m_player.pause();
    }

    bool isPlaying() const override { return m_wantPlaying; }

    double position() const override
    {
        if (m_pendingMs)
            return static_cast<double>(*m_pendingMs) / 1000.0;
        return static_cast<double>(m_player.position()) / 1000.0;
    }

    void setRate(double rate) override
    {
        if (rate == m_rate)
            return;
        m_rate = rate;
        m_player.setPlaybackRate(rate);
    }

    void setMuted(bool muted) override { m_output.setMuted(muted); }

    QString error() const override { return m_error; }

private:
    struct Report {
        qint64 ms = 0;
        QElapsedTimer at;
    };

    bool ready() const
    {
        const QMediaPlayer::MediaStatus status = m_player.mediaStatus();
        return status != QMediaPlayer::NoMedia && status != QMediaPlayer::LoadingMedia
            && status != QMediaPlayer::InvalidMedia;
    }

    void onStatus(QMediaPlayer::MediaStatus status)
    {
        if (status != QMediaPlayer::LoadedMedia)
            return;
        if (m_pendingMs) {
            m_player.setPosition(*m_pendingMs);
            m_seekedMs = *m_pendingMs;
            m_sinceSeek.start();
            m_pendingMs.reset();
            m_seekAtLoad = true;
        }
        if (m_wantPlaying)
            m_player.play();
    }

    void noteReport(qint64 ms)
    {
        if (!m_wantPlaying)
            return;
        // A position set as the song has just loaded is dropped by the
        // pipeline (it plays from the start): set again once it plays, so
        // that a song played before it was loaded starts where it was sent.
        if (std::exchange(m_seekAtLoad, false) && m_seekedMs && std::abs(ms - *m_seekedMs) > SeekKeptWithinMs) {
            m_player.setPosition(*m_seekedMs);
            m_sinceSeek.start();
            return;
        }
        m_seekedMs.reset();
        Report report;
        report.ms = ms;
        report.at.start();
        m_reported = report;
    }

    int m_descriptor = -1;
    QString m_error;
    QMediaPlayer m_player;
    QAudioOutput m_output;
    std::optional<qint64> m_pendingMs;
    std::optional<qint64> m_seekedMs;
    bool m_seekAtLoad = false; // m_seekedMs was set as the song loaded
    // A first report this close to where the song was sent found it there.
    static constexpr qint64 SeekKeptWithinMs = 250;
    QElapsedTimer m_sinceSeek;
    std::optional<Report> m_reported;
    bool m_wantPlaying = false;
    double m_rate = 1.0;
};

} // namespace

namespace MultimediaSongPlayer {

std::unique_ptr<SongPlayer> open(const QString& fileName)
{
    return std::make_unique<Player>(fileName);
}

} // namespace MultimediaSongPlayer
