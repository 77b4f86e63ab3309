// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// A song played aloud, as the audio module plays it (a stream of the sound
// server): made and used on the window's thread, whose event loop it needs.
// What follows the transport drives it; it never drives the transport.
class SongPlayer {
public:
    virtual ~SongPlayer() = default;

    // Goes to `seconds` of the song (a negative time is its start); kept
    // until the song is ready when it is still being opened.
    virtual void seek(double seconds) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual bool isPlaying() const = 0;
    // Where the song stands as it is heard, in seconds.
    virtual double position() const = 0;
    // Speed of the song: 1 as recorded; slowed below 100 % and nudged by a
    // few per cent to follow the transport.
    virtual void setRate(double rate) = 0;
    virtual void setMuted(bool muted) = 0;
    // Why the song cannot be played, in English; empty while it can.
    virtual QString error() const = 0;
};
