// SPDX-License-Identifier: GPL-3.0-or-later
// The audio module's entry (see AudioEngine.h): Qt Multimedia's decoder and
// the Queen Mary beat tracker behind the engine's interface.
#include "audio/AudioEngine.h"
#include "audio/MultimediaSongDecoder.h"
#include "audio/MultimediaSongPlayer.h"
#include "audio/QmBeatTracker.h"

namespace {

class ModuleEngine final : public AudioEngine {
public:
    QString decode(const QString& fileName, DecodedSong& song, const std::function<void(double)>& progress,
        const std::atomic_bool& cancelled) override
    {
        return MultimediaSongDecoder::decode(fileName, song, progress, cancelled);
    }

    std::vector<double> trackBeats(const DecodedSong& song) override { return QmBeatTracker::track(song); }

    std::unique_ptr<SongPlayer> openPlayer(const QString& fileName) override
    {
        return MultimediaSongPlayer::open(fileName);
    }
};

} // namespace

extern "C" Q_DECL_EXPORT AudioEngine* kinetarAudioEngine()
{
    static ModuleEngine engine;
    return &engine;
}
