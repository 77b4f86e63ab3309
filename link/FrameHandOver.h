// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

#include <array>
#include <mutex>

// The latest command frame as the thread that answers the robot reads it.
// The one writer (the frame's builder, on the window's thread) hands each
// frame over whole and the reader copies it out whole, both under one lock
// held only for the copy of 21 bytes: a reply never carries half of one
// frame and half of the next, and neither side waits on the other's work.
class FrameHandOver {
public:
    static constexpr int Capacity = 21;
    using Bytes = std::array<char, Capacity>;

    FrameHandOver() = default;
    FrameHandOver(const FrameHandOver&) = delete;
    FrameHandOver& operator=(const FrameHandOver&) = delete;

    // Replaces the frame; an empty frame means none has been built. Bytes
    // beyond the capacity are not handed over (a frame is never longer).
    void put(const QByteArray& frame);
    // Copies the latest frame into bytes; its length, 0 while there is none.
    int take(Bytes& bytes) const;

private:
    mutable std::mutex m_lock;
    Bytes m_bytes {};
    int m_length = 0;
};
