// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "audio/SongPlayer.h"

#include <QString>

#include <functional>
#include <memory>

class QObject;
class QThread;

// A thread with an event loop of its own on which song players are made and
// live their whole life. Making Qt Multimedia's first player of a process
// (its pipeline, its audio output, the sound server's stream) takes the
// window's thread longer than it may wait, and the player cannot be handed
// over once made: GStreamer's messages stay with the thread that made it.
// So the player stays here, and the window's thread gets a stand-in at once
// that passes each call on in order and reads the position the player
// reports here, carried forward by the time since at the rate it plays.
class SongPlayerThread {
public:
    // Makes a player on this thread; null with the reason in `why` when it cannot.
    using Maker = std::function<std::unique_ptr<SongPlayer>(QString& why)>;

    SongPlayerThread();
    // The players still here are ended on this thread, then the thread;
    // one that does not end within EndPatienceMs is left running.
    ~SongPlayerThread();
    SongPlayerThread(const SongPlayerThread&) = delete;
    SongPlayerThread& operator=(const SongPlayerThread&) = delete;

    // A player made by `make` on this thread (started with the first),
    // returned at once; one that outlives this object stands in for nothing
    // any more (its player ended with the thread). Until the player is
    // made, what it is told waits in order and its position is where it was
    // sought; a player that cannot be made tells why in error().
    std::unique_ptr<SongPlayer> open(Maker make);

    // Whether the player behind `player` (one of this thread's) is made, or
    // has failed to be.
    static bool isMade(const SongPlayer& player);

    // How often the position is read from a player that plays.
    static constexpr int PositionEveryMs = 10;
    // The position is carried forward at most this long past its last reading.
    static constexpr double LongestCarrySeconds = 0.05;
    static constexpr int EndPatienceMs = 3000;

    struct Players; // what lives on the thread

private:
    std::unique_ptr<QThread> m_thread;
    QObject* m_worker = nullptr; // on the thread: the players' timer
    std::shared_ptr<Players> m_players;
};
