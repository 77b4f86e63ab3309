// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

// An MP3 file's sound starts late: its encoder put silence of its own before
// the song, and every decoder adds 529 samples more. A LAME (or compatible)
// encoder writes how much into its tag in the first frame; a decoder that
// keeps the silence (GStreamer's) would put every beat some 25 ms late.
namespace Mp3EncoderDelay {

// A frame's samples that a decoder of layer III holds back.
inline constexpr int DecoderDelay = 529;
// The encoder's own delay where its tag does not tell it.
inline constexpr int CommonEncoderDelay = 576;

struct Lead {
    int samples = 0; // at the file's own rate
    int sampleRate = 0;
};

// The silence before the song in an MP3 file's decoded sound, from its
// encoder's tag, or the common encoders' without one; none when the bytes
// do not start with a frame of layer III.
Lead of(const QByteArray& file);
// The same of the file open at `descriptor`, read where it stands (pread):
// its tags and its first frame.
Lead ofFile(int descriptor);

} // namespace Mp3EncoderDelay
