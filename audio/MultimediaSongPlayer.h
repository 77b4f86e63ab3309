// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "audio/SongPlayer.h"

#include <memory>

// The song played aloud by Qt Multimedia (QMediaPlayer to the default
// output); part of the audio module alone.
namespace MultimediaSongPlayer {

std::unique_ptr<SongPlayer> open(const QString& fileName);

} // namespace MultimediaSongPlayer
