// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "audio/BeatGrid.h"
#include "audio/DecodedSong.h"
#include "audio/WaveformEnvelope.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QThread;

// A song opened for dancing: decoded, its beats found and a grid fitted to
// them, on a thread of its own (a song takes seconds, and the window's
// thread also answers the robot), with its progress. One song at a time: a
// new start drops the one under way.
class SongAnalysis : public QObject {
    Q_OBJECT

public:
    struct Result {
        QString fileName;
        DecodedSong song;
        std::vector<double> rawBeats; // as the tracker found them
        std::optional<BeatGrid> grid; // none when the song has too few beats
        // The lowest and highest sample of every EnvelopeBucket samples, made
        // beside the decoding: a waveform drawn from them at any zoom out
        // reads a few thousand of them, not millions of samples.
        std::vector<WaveformEnvelope::Bucket> envelope;
        static constexpr std::size_t EnvelopeBucket = 64;
        QString error; // "FILE: why", empty when done
    };

    // `modulePath`: the audio module's file (AudioModule), loaded at the first start.
    explicit SongAnalysis(QString modulePath, QObject* parent = nullptr);
    ~SongAnalysis() override;

    void start(const QString& fileName);
    bool isRunning() const;
    // Whether decoded() comes before the beats are found: a waveform can be
    // drawn then, while the tracker still works (most of the time a song
    // takes). Its samples are a copy until finished() brings the whole result.
    void setReportsDecoded(bool reports) { m_reportsDecoded = reports; }

    // The same on the calling thread: `progress` gets 0..100; `decoded`, if
    // any, gets the result with the song and its envelope, before the beats.
    static Result analyse(const QString& modulePath, const QString& fileName, const std::function<void(int)>& progress,
        const std::atomic_bool& cancelled, const std::function<void(const Result&)>& decoded = {});

signals:
    void progressed(int percent);
    // The song decoded, its envelope made, no beats yet (setReportsDecoded).
    void decoded(std::shared_ptr<const SongAnalysis::Result> result);
    void finished(std::shared_ptr<const SongAnalysis::Result> result);

private:
    void stop();

    QString m_modulePath;
    QThread* m_thread = nullptr;
    std::shared_ptr<std::atomic_bool> m_cancelled;
    bool m_reportsDecoded = false;
};
