// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/SongAnalysis.h"

#include "audio/AudioModule.h"
#include "audio/BeatGridFit.h"

#include <QThread>

#include <algorithm>
#include <cmath>
#include <exception>

namespace {

// The decoding takes most of the time; the tracking the rest.
constexpr int DecodedPercent = 90;
// The onsets' resolution: 11.6 ms, as fine as the tracker's.
constexpr int OnsetStep = 256;

} // namespace

SongAnalysis::SongAnalysis(QString modulePath, QObject* parent)
    : QObject(parent)
    , m_modulePath(std::move(modulePath))
{
    // Queued connections can carry the signals' shared results only once their type is registered.
    qRegisterMetaType<std::shared_ptr<const SongAnalysis::Result>>();
}

SongAnalysis::~SongAnalysis()
{
    // The thread's function uses this object, so it has to end before the members go.
    stop();
}

bool SongAnalysis::isRunning() const
{
    return m_thread != nullptr && m_thread->isRunning();
}

void SongAnalysis::stop()
{
    if (m_thread == nullptr)
        return;
    // The flag goes up before the wait, so that the decoding can end early. trackBeats() does not
    // get the flag: a stop during the tracking waits until it is through.
    m_cancelled->store(true);
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
}

void SongAnalysis::start(const QString& fileName)
{
    stop();
    // Each run has a flag of its own, shared with the calls it queues. Were one flag reset for the
    // new run, a result still queued from the dropped run would pass for a current one.
    auto cancelled = std::make_shared<std::atomic_bool>(false);
    m_cancelled = cancelled;
    const QString modulePath = m_modulePath;
    // Copied here, so the thread never reads the members; a change made during a run counts from
    // the next start.
    const bool reportsDecoded = m_reportsDecoded;
    m_thread = QThread::create([this, cancelled, modulePath, fileName, reportsDecoded] {
        int shown = -1;
        const auto progress = [&](int percent) {
            // The decoder may report far more often than the percentage changes; only a new value
            // is queued. Starting from -1 lets 0 through.
            if (percent == shown || cancelled->load())
                return;
            shown = percent;
            QMetaObject::invokeMethod(
                this, [this, percent] { emit progressed(percent); }, Qt::QueuedConnection);
        };
        const auto decoded = [&](const Result& early) {
            if (cancelled->load())
                return;
            // The receiver gets a copy because analyse() goes on writing beats and grid into the
            // original meanwhile.
            const std::shared_ptr<const Result> copy = std::make_shared<const Result>(early);
            QMetaObject::invokeMethod(
                this,
                [this, copy, cancelled] {
                    // Asked again on delivery: stop() may have come after the call was queued.
                    if (!cancelled->load())
                        emit this->decoded(copy);
                },
                Qt::QueuedConnection);
        };
        std::shared_ptr<const Result> result;
        // An exception would end the program from this thread.
        try {
            // An empty function makes analyse() skip the early report, and with it the copy of the
            // whole song.
            result = std::make_shared<const Result>(analyse(modulePath, fileName, progress, *cancelled,
                reportsDecoded ? std::function<void(const Result&)>(decoded) : std::function<void(const Result&)>()));
        } catch (const std::exception& failure) {
            auto failed = std::make_shared<Result>();
            failed->fileName = fileName;
            failed->error = QStringLiteral("%1: %2").arg(fileName, QString::fromLocal8Bit(failure.what()));
            result = failed;
        }
        if (cancelled->load())
            return;
        QMetaObject::invokeMethod(
            this,
            [this, result, cancelled] {
                if (!cancelled->load())
                    emit finished(result);
            },
            Qt::QueuedConnection);
    });
    m_thread->start();
}

SongAnalysis::Result SongAnalysis::analyse(const QString& modulePath, const QString& fileName,
    const std::function<void(int)>& progress, const std::atomic_bool& cancelled,
    const std::function<void(const Result&)>& decoded)
{
    Result result;
    result.fileName = fileName;
    QString why;
    AudioEngine* const engine = AudioModule::engine(modulePath, why);
    if (engine == nullptr) {
        result.error = QStringLiteral("%1: %2").arg(fileName, why);
        return result;
    }
    progress(0);
    why = engine->decode(
        fileName, result.song,
        [&](double done) { progress(static_cast<int>(std::clamp(done, 0.0, 1.0) * DecodedPercent)); }, cancelled);
    if (!why.isEmpty()) {
        result.error = QStringLiteral("%1: %2").arg(fileName, why);
        // What was decoded before the failure is dropped, so a result with an error carries no
        // samples.
        result.song = {};
        return result;
    }
    progress(DecodedPercent);
    result.envelope = WaveformEnvelope::of(result.song.samples, Result::EnvelopeBucket);
    // At this point rawBeats and grid are still empty.
    if (decoded)
        decoded(result);
    result.rawBeats = engine->trackBeats(result.song);
    result.grid
        = BeatGridFit::fit(result.rawBeats, OnsetStrength::of(result.song.samples, DecodedSong::SampleRate, OnsetStep));
    progress(100);
    return result;
}
