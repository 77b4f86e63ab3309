// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// A FIFO planted where a file is expected, removed again when this goes.
// Whoever opens it for reading without O_NONBLOCK waits for a writer; after
// the patience the watchdog plays that writer and lets the reader go, so that
// a test of that fault fails instead of hanging.
class PlantedFifo {
public:
    explicit PlantedFifo(const QString& path, std::chrono::milliseconds patience = std::chrono::seconds(5));
    ~PlantedFifo();
    PlantedFifo(const PlantedFifo&) = delete;
    PlantedFifo& operator=(const PlantedFifo&) = delete;

    bool created() const { return m_created; }
    // True once a reader had been stuck on the FIFO and had to be let go.
    bool readerWasStuck() const { return m_readerWasStuck; }

private:
    void watch(std::chrono::milliseconds patience);

    QByteArray m_path;
    bool m_created = false;
    std::atomic<bool> m_readerWasStuck { false };
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::thread m_watchdog;
};
