// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

// A sound server of the test's own (PulseAudio, in a folder of its own)
// whose one sink plays into a FIFO on the system's steady clock, as a sound
// card plays on its crystal. A thread of ours reads the FIFO as the bytes
// come and notes when each piece came on the steady clock, so that what was
// heard and anything else the test timestamps (the robot's frames) are on
// one clock. The process (Qt Multimedia's client in it) is pointed at the
// server while it lives. The sink's samples: 16-bit mono at Rate.
class PipeSinkServer {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int Rate = 22050;

    PipeSinkServer();
    ~PipeSinkServer();
    PipeSinkServer(const PipeSinkServer&) = delete;
    PipeSinkServer& operator=(const PipeSinkServer&) = delete;

    // Why no server runs (not installed, does not start); empty while one does.
    QString why() const { return m_why; }

    // The moments (steady clock) at which a click began to be heard: a
    // sample louder than `loud` after a tenth of a second of quiet. Taken
    // from what came so far.
    std::vector<Clock::time_point> clicksHeard(int loud = 8000) const;
    // How late the pieces came after the sink's clock had them due (the
    // sink's and the reader's wake-ups), leaving out the latest hundredth:
    // a few milliseconds while the recording is a clock.
    double lateSeconds() const;
    // Samples read so far.
    std::size_t samplesHeard() const;

private:
    struct Piece {
        Clock::time_point came;
        std::size_t first = 0; // its first sample's index
    };

    void listen(int fifo);
    // The moment the sink played its first sample, from the pieces' pace.
    Clock::time_point start() const;
    // Each piece's coming minus its first sample's time from the first
    // piece's coming, in seconds.
    std::vector<double> offsets() const;

    QTemporaryDir m_folder;
    QString m_socket;
    QProcess m_server;
    QString m_why;
    mutable std::mutex m_lock;
    std::vector<qint16> m_samples;
    std::vector<Piece> m_pieces;
    std::atomic<bool> m_stop { false };
    std::thread m_listener;
};
