// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "audio/SongPlayer.h"
#include "audio/SongPlayerThread.h"
#include "editor/Transport.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class MusicTrack;

// The song heard in step with the rehearsal: it follows the transport and
// never leads it. A seek puts the song at that tick's time plus the song's
// offset (and plays a moment of it, so that scrubbing is heard); the
// transport's first tick played starts it from there, a loop's return seeks
// it back, a stop pauses it. Below 100 % it plays slowed to the speed, or
// muted, as the user chose.
//
// The two clocks (the transport's timer, the sound card's) never run quite
// alike. What lies between them is measured at every tick and taken up by
// the song alone, through nudges of its rate of a few per cent at most
// (seldom, so that what is heard does not waver), so
// that the robot's frames, the transport's ticks, stay exactly as they are
// without music; only a song far off (a loop's return, a stall of the sound
// server) is sought again.
//
// The player is made once the song is decoded, through the audio module, on
// a thread of its own (SongPlayerThread): the first F5 finds it there and
// never waits for Qt Multimedia to make it; a program that never opens a
// song never makes one.
class MusicPlayback : public QObject {
    Q_OBJECT

public:
    using PlayerFactory = std::function<std::unique_ptr<SongPlayer>(const QString& fileName)>;

    MusicPlayback(Transport& transport, const MusicTrack& music, QObject* parent = nullptr);
    ~MusicPlayback() override;

    // Who opens the song's player: the audio module of the song's track
    // (MusicTrack::modulePath) on the player's thread, by default and when
    // given none; tests give one of their own.
    void setPlayerFactory(PlayerFactory factory);
    // The length of a tick at 100 % (the rehearsal's), against which the
    // transport's tick gives the speed.
    void setTickSeconds(double seconds);
    // Below 100 %: the song muted (true) or slowed to the speed (false).
    void setMutedWhenSlow(bool muted);
    bool mutedWhenSlow() const { return m_mutedWhenSlow; }

    // The song's time of a tick: its time in the run at 100 % plus the offset.
    double songSecondsOf(Transport::Tick tick) const;
    // The transport's speed against life (1 at 100 %).
    double speed() const;
    // The song's player, once opened (as soon as the song is decoded); null
    // before, without a song, or once it has failed.
    const SongPlayer* player() const { return m_player.get(); }
    // Song minus transport at the last tick played, in seconds (smoothed).
    double drift() const { return m_drift; }

    // Nudges of the rate never go beyond this part of the speed.
    static constexpr double LargestNudge = 0.04;
    // Half of what lies between the clocks is taken up in this time.
    static constexpr double CatchUpSeconds = 1.0;
    // Closer than this, the song plays at the speed itself.
    static constexpr double DeadZoneSeconds = 0.01;
    // Nudges come in steps of this part of the speed, one a second at most.
    static constexpr double NudgeStep = 0.005;
    static constexpr double NudgeEverySeconds = 1.0;
    // Further apart than this, the song is sought again.
    static constexpr double SeekBeyondSeconds = 0.5;
    // After a seek the player is left alone this long to start sounding.
    static constexpr double SettleSeconds = 0.5;
    // A seek while stopped plays this much of the song.
    static constexpr int ScrubSoundMs = 150;

signals:
    // The player could not be opened or plays nothing: why, in English.
    void playerFailed(const QString& reason);

private:
    void onSongChanged();
    void onPositionChanged(Transport::Tick tick);
    void onTicked(Transport::Tick tick);
    void onPlayingChanged(bool playing);
    void applySpeed();
    SongPlayer* ensurePlayer();
    void openPlayer();
    void start(Transport::Tick tick);
    bool follows() const;

    Transport& m_transport;
    const MusicTrack& m_music;
    PlayerFactory m_factory;
    SongPlayerThread m_playerThread; // before the player, which must not outlive it
    std::unique_ptr<SongPlayer> m_player;
    QString m_playerFile; // the song m_player plays, or failed to
    double m_tickSeconds = 0.05;
    bool m_mutedWhenSlow = false;
    std::optional<Transport::Tick> m_lastTicked; // while the song follows a play
    double m_drift = 0.0;
    double m_nudge = 0.0; // the part of the speed the rate is nudged by now
    double m_sinceNudge = 0.0; // seconds of ticks since the rate was nudged
    double m_sinceStart = 0.0; // seconds of ticks since the song was sought
    QTimer m_scrubSound;
};
