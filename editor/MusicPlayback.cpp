// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/MusicPlayback.h"

#include "audio/AudioModule.h"
#include "editor/MusicTrack.h"
#include "model/ErrorSink.h"

#include <algorithm>
#include <chrono>
#include <cmath>

MusicPlayback::MusicPlayback(Transport& transport, const MusicTrack& music, QObject* parent)
    : QObject(parent)
    , m_transport(transport)
    , m_music(music)
{
    setPlayerFactory({});
    m_scrubSound.setSingleShot(true);
    connect(&m_scrubSound, &QTimer::timeout, this, [this] {
        ErrorSink::guard([this] {
            if (m_player && !m_transport.isPlaying())
                m_player->pause();
        });
    });
    connect(&music, &MusicTrack::changed, this, [this] { ErrorSink::guard([this] { onSongChanged(); }); });
    connect(&transport, &Transport::positionChanged, this,
        [this](Transport::Tick tick) { ErrorSink::guard([this, tick] { onPositionChanged(tick); }); });
    connect(&transport, &Transport::ticked, this,
        [this](Transport::Tick tick) { ErrorSink::guard([this, tick] { onTicked(tick); }); });
    connect(&transport, &Transport::playingChanged, this,
        [this](bool playing) { ErrorSink::guard([this, playing] { onPlayingChanged(playing); }); });
    connect(&transport, &Transport::tickLengthChanged, this, [this] { ErrorSink::guard([this] { applySpeed(); }); });
}

MusicPlayback::~MusicPlayback() = default;

void MusicPlayback::setPlayerFactory(PlayerFactory factory)
{
    if (!factory) {
        factory = [this](const QString& fileName) {
            return m_playerThread.open([module = m_music.modulePath(), fileName](QString& why) {
                AudioEngine* const engine = AudioModule::engine(module, why);
                return engine == nullptr ? nullptr : engine->openPlayer(fileName);
            });
        };
    }
    m_factory = std::move(factory);
    m_player.reset();
    m_playerFile.clear();
}

void MusicPlayback::setTickSeconds(double seconds)
{
    if (seconds > 0.0 && std::isfinite(seconds))
        m_tickSeconds = seconds;
    applySpeed();
}

void MusicPlayback::setMutedWhenSlow(bool muted)
{
    m_mutedWhenSlow = muted;
    applySpeed();
}

double MusicPlayback::songSecondsOf(Transport::Tick tick) const
{
    return static_cast<double>(tick) * m_tickSeconds + m_music.offsetSeconds();
}

double MusicPlayback::speed() const
{
    const double length = std::chrono::duration<double>(m_transport.tickLength()).count();
    return length > 0.0 ? m_tickSeconds / length : 1.0;
}

bool MusicPlayback::follows() const
{
    // The playback window plays on its own timer at the playback's tick,
    // whatever the song's unit: the song follows the rehearsal alone.
    return !m_music.fileName().isEmpty() && !m_transport.followsOutsideClock();
}

void MusicPlayback::onSongChanged()
{
    if (m_music.fileName() == m_playerFile)
        return;
    m_player.reset();
    m_playerFile.clear();
    m_lastTicked.reset();
    // Made now, while the user looks at the waveform, so that the first F5
    // finds it ready.
    if (!m_music.fileName().isEmpty())
        openPlayer();
}

void MusicPlayback::openPlayer()
{
    m_player.reset();
    m_playerFile = m_music.fileName();
    if (m_factory)
        m_player = m_factory(m_playerFile);
    if (!m_player) {
        emit playerFailed(QStringLiteral("the song's player cannot be opened"));
        return;
    }
    applySpeed();
}

SongPlayer* MusicPlayback::ensurePlayer()
{
    if (!follows())
        return nullptr;
    if (m_playerFile != m_music.fileName())
        openPlayer();
    if (!m_player)
        return nullptr; // told once: the song has to change before it is tried again
    // A player made elsewhere tells why it cannot play once it knows.
    if (const QString why = m_player->error(); !why.isEmpty()) {
        m_player.reset();
        emit playerFailed(why);
        return nullptr;
    }
    return m_player.get();
}

void MusicPlayback::applySpeed()
{
    if (!m_player)
        return;
    const double s = speed();
    const bool slow = s < 0.999;
    m_player->setMuted(slow && m_mutedWhenSlow);
    // Muted, it still runs at the speed, so that it is in place the moment
    // the speed is back at 100 %.
    m_player->setRate(s * (1.0 + m_nudge));
}

void MusicPlayback::start(Transport::Tick tick)
{
    SongPlayer* const player = ensurePlayer();
    if (player == nullptr)
        return;
    m_scrubSound.stop();
    m_drift = 0.0;
    m_nudge = 0.0;
    m_sinceNudge = 0.0;
    m_sinceStart = 0.0;
    applySpeed();
    player->seek(songSecondsOf(tick));
    player->play();
    m_lastTicked = tick;
}

void MusicPlayback::onPositionChanged(Transport::Tick tick)
{
    // Played ticks come as ticked(); here only a seek while stopped (a
    // scrub, a step) is heard, for a moment.
    if (m_transport.isPlaying())
        return;
    SongPlayer* const player = ensurePlayer();
    if (player == nullptr)
        return;
    player->setRate(1.0);
    player->setMuted(false);
    player->seek(songSecondsOf(tick));
    player->play();
    m_scrubSound.start(ScrubSoundMs);
}

void MusicPlayback::onTicked(Transport::Tick tick)
{
    if (!m_transport.isPlaying() || !follows())
        return;
    // The first tick played (after a ramp of the servo guard) and a tick
    // that does not follow the last (a loop's return, a seek) put the song
    // in place.
    if (!m_lastTicked || tick != *m_lastTicked + 1 || !m_player || !m_player->isPlaying()) {
        start(tick);
        return;
    }
    m_lastTicked = tick;
    const double s = speed();
    // Just sought, the player reports where it was asked to go until the
    // sound server has started the stream: nothing is measured meanwhile.
    const double tickSeconds = std::chrono::duration<double>(m_transport.tickLength()).count();
    m_sinceStart += tickSeconds;
    if (m_sinceStart < SettleSeconds)
        return;
    const double measured = m_player->position() - songSecondsOf(tick);
    if (std::abs(measured) > SeekBeyondSeconds * std::max(s, 0.1)) {
        start(tick);
        return;
    }
    // The player's position comes in steps of its own: smoothed over a few
    // ticks, so that the nudges follow the clocks and not the steps.
    m_drift += (measured - m_drift) * 0.25;
    // The rate changes seldom and by whole steps, so that what is heard
    // does not waver with the measurement: within the dead zone the song
    // plays at the speed itself.
    m_sinceNudge += tickSeconds;
    double nudge = 0.0;
    if (std::abs(m_drift) > DeadZoneSeconds) {
        nudge = std::clamp(-m_drift / (2.0 * CatchUpSeconds), -LargestNudge, LargestNudge);
        nudge = std::round(nudge / NudgeStep) * NudgeStep;
    }
    if (nudge != m_nudge && m_sinceNudge >= NudgeEverySeconds) {
        m_nudge = nudge;
        m_sinceNudge = 0.0;
        m_player->setRate(s * (1.0 + m_nudge));
    }
}

void MusicPlayback::onPlayingChanged(bool playing)
{
    if (playing) {
        // The song starts with the first tick played: a ramp of the servo
        // guard spends the clock's ticks without playing one.
        m_lastTicked.reset();
        return;
    }
    m_lastTicked.reset();
    m_scrubSound.stop();
    if (m_player)
        m_player->pause();
}
