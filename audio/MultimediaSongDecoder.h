// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "audio/DecodedSong.h"

#include <QString>

#include <atomic>
#include <functional>

// Songs decoded by Qt Multimedia (GStreamer underneath: WAV, FLAC, Ogg
// Vorbis, MP3 and whatever else its plugins know), for the audio module
// only. The file is opened by us and checked as a regular file, and the
// decoder reads that very file by its descriptor: what GStreamer would
// open by name (a FIFO, a device, a file swapped in after the check)
// never reaches it.
namespace MultimediaSongDecoder {

// Larger files are refused before they are decoded (a 45-minute WAV of CD quality is 475 MiB).
inline constexpr qsizetype LargestFile = qsizetype { 512 } * 1024 * 1024;
// A decoder that gives nothing for this long has hung on a damaged file.
inline constexpr int SilentDecoderMs = 10'000;

// See AudioEngine::decode.
QString decode(const QString& fileName, DecodedSong& song, const std::function<void(double)>& progress,
    const std::atomic_bool& cancelled);

} // namespace MultimediaSongDecoder
