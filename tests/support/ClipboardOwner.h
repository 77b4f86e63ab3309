// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

#include <atomic>
#include <thread>

// Another X program holding the clipboard, on a connection and a thread of
// its own: it offers its text as UTF8_STRING and answers as told (whole, in
// pieces as large texts go, or never), counting what it sent.
class ClipboardOwner {
public:
    enum class Answer { Whole, InPieces, Never };

    // Owns the clipboard of `display` once constructed (owns() tells).
    ClipboardOwner(const QByteArray& display, QByteArray text, Answer answer);
    ~ClipboardOwner();
    ClipboardOwner(const ClipboardOwner&) = delete;
    ClipboardOwner& operator=(const ClipboardOwner&) = delete;

    bool owns() const { return m_owns; }
    // Bytes of the text written for a requestor so far.
    long long bytesSent() const { return m_sent; }

    static constexpr int PieceSize = 16 * 1024;

private:
    void serve();

    QByteArray m_display;
    QByteArray m_text;
    Answer m_answer;
    std::atomic<bool> m_owns { false };
    std::atomic<bool> m_stop { false };
    std::atomic<long long> m_sent { 0 };
    std::atomic<bool> m_ready { false };
    std::thread m_thread;
};
