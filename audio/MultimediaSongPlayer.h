// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "audio/SongPlayer.h"

#include <memory>

// The song played aloud through the sound server's default output: decoded
// by Qt Multimedia and fed to a stream of the server (QAudioSink) by us;
// part of the audio module alone.
namespace MultimediaSongPlayer {

std::unique_ptr<SongPlayer> open(const QString& fileName);

} // namespace MultimediaSongPlayer
