// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/FrameHandOver.h"

#include <algorithm>
#include <cstring>

// The length is capped at 21 before the lock is taken; take() copies the whole array, so bytes
// past the returned length may belong to an earlier, longer frame.
void FrameHandOver::put(const QByteArray& frame)
{
    const int length = static_cast<int>(std::min<qsizetype>(frame.size(), Capacity));
    const std::lock_guard<std::mutex> hold(m_lock);
    std::memcpy(m_bytes.data(), frame.constData(), static_cast<std::size_t>(length));
    m_length = length;
}

int FrameHandOver::take(Bytes& bytes) const
{
    const std::lock_guard<std::mutex> hold(m_lock);
    bytes = m_bytes;
    return m_length;
}
