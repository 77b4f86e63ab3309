// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "audio/DecodedSong.h"
#include "audio/SongPlayer.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

// What the audio module does: decode a song and find its beats. It lives in
// a module of its own (AudioModule loads it), because the libraries it needs
// (Qt Multimedia, which brings Qt Gui and the sound server's client, GStreamer,
// the beat tracker's) would otherwise be loaded at every start of the
// program, whether or not a song is ever opened.
class AudioEngine {
public:
    virtual ~AudioEngine() = default;

    // Decodes `fileName` into `song`. Only a regular file is read; the
    // empty string when done, otherwise why not, in English, without the
    // file's name. `progress` gets the part done (0..1) now and then on the
    // calling thread, which needs no display and runs no event loop of its
    // own meanwhile; `cancelled` set stops the decoding soon.
    virtual QString decode(const QString& fileName, DecodedSong& song, const std::function<void(double)>& progress,
        const std::atomic_bool& cancelled)
        = 0;

    // The beats the tracker found, in seconds from the start, rising.
    virtual std::vector<double> trackBeats(const DecodedSong& song) = 0;

    // A player of `fileName` aloud through the sound server, made on the
    // calling thread, which must run an event loop (the window's).
    virtual std::unique_ptr<SongPlayer> openPlayer(const QString& fileName) = 0;
};

// The module's one entry: a function of this name, taking nothing and
// giving the engine, which lives as long as the process.
inline constexpr char AudioEngineEntry[] = "kinetarAudioEngine";
using AudioEngineEntryFunction = AudioEngine* (*)();
