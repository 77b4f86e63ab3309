// SPDX-License-Identifier: GPL-3.0-or-later
// Songs made here (drums over noise at a known tempo and first beat),
// written as WAV and, where GStreamer's encoders are installed, as FLAC,
// Ogg Vorbis and MP3, decoded and their beats found through the audio
// module on a thread of its own; and the files it must refuse. No display,
// no sound server: the test's environment has neither.
#include "audio/SongAnalysis.h"
#include "audio/AudioModule.h"
#include "audio/WaveformEnvelope.h"
#include "support/InTemporaryDirectory.h"
#include "support/PlantedFifo.h"
#include "support/SyntheticSong.h"

#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

const QString ModulePath = QStringLiteral(KINETAR_AUDIO_MODULE);

std::shared_ptr<const SongAnalysis::Result> analysed(const QString& fileName, std::vector<int>* progress = nullptr)
{
    SongAnalysis analysis(ModulePath);
    QSignalSpy finished(&analysis, &SongAnalysis::finished);
    QObject::connect(&analysis, &SongAnalysis::progressed, [&](int percent) {
        if (progress != nullptr)
            progress->push_back(percent);
    });
    analysis.start(fileName);
    EXPECT_TRUE(finished.wait(60'000)) << "the analysis did not finish";
    if (finished.isEmpty())
        return std::make_shared<SongAnalysis::Result>();
    return finished.takeFirst().at(0).value<std::shared_ptr<const SongAnalysis::Result>>();
}

// The distance of a time from the nearest beat of a grid of `period`.
double offBeat(double time, double beat, double period)
{
    double off = std::fmod(time - beat, period);
    if (off < 0)
        off += period;
    return std::min(off, period - off);
}

struct SongCase {
    const char* name;
    SyntheticSong::Pattern pattern;
    const char* format; // "wav", "flac", "ogg" or "mp3"
    int channels;
};

class SongCases : public testing::TestWithParam<SongCase> { };

TEST_P(SongCases, GiveTheirTempoAndFirstBeat)
{
    const SongCase& c = GetParam();
    const InTemporaryDirectory folder;
    const QString wav = folder.path(QStringLiteral("song.wav"));
    ASSERT_TRUE(SyntheticSong::writeWav(wav, SyntheticSong::drums(c.pattern, 44100), 44100, c.channels));
    QString song = wav;
    if (std::string(c.format) != "wav") {
        song = folder.path(QStringLiteral("song.") + QLatin1String(c.format));
        QString why;
        if (!SyntheticSong::encode(wav, QLatin1String(c.format), song, why))
            GTEST_SKIP() << why.toStdString();
    }
    std::vector<int> progress;
    const auto result = analysed(song, &progress);
    ASSERT_TRUE(result->error.isEmpty()) << result->error.toStdString();
    EXPECT_NEAR(result->song.duration(), c.pattern.seconds, 0.1);
    ASSERT_TRUE(result->grid);
    EXPECT_NEAR(result->grid->bpm(), c.pattern.bpm, c.pattern.bpm * 0.005);
    EXPECT_NEAR(result->grid->firstBeat(), c.pattern.firstBeat, 0.02);
    // The raw beats lie on the song's beats, the grid's last ones too.
    const double period = 60 / c.pattern.bpm;
    const std::vector<double> beats = result->grid->beatTimes(result->song.duration());
    ASSERT_FALSE(beats.empty());
    EXPECT_LT(offBeat(beats.back(), c.pattern.firstBeat, period), 0.02);
    ASSERT_FALSE(progress.empty());
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(progress.back(), 100);
}

INSTANTIATE_TEST_SUITE_P(Songs, SongCases,
    testing::Values(SongCase { "Wav60FirstBeatAtTheStart", { 60, 0.0, 20, 1 }, "wav", 1 },
        SongCase { "Wav87", { 87, 0.31, 20, 2 }, "wav", 2 }, SongCase { "Wav100", { 100, 0.5, 20, 3 }, "wav", 1 },
        SongCase { "Wav128", { 128, 0.137, 20, 4 }, "wav", 2 },
        SongCase { "Wav140FirstBeatLate", { 140, 0.93, 20, 5 }, "wav", 1 },
        SongCase { "Wav157", { 157, 0.72, 20, 6 }, "wav", 1 }, SongCase { "Wav180", { 180, 0.05, 20, 7 }, "wav", 2 },
        SongCase { "Flac", { 111, 0.4, 20, 8 }, "flac", 2 }, SongCase { "OggVorbis", { 96, 0.2, 20, 9 }, "ogg", 2 },
        SongCase { "Mp3", { 123, 0.6, 20, 10 }, "mp3", 2 }),
    [](const testing::TestParamInfo<SongCase>& info) { return std::string(info.param.name); });

// A file that cannot be decoded gives the reason with its name and nothing else.
TEST(SongAnalysis, RefusesWhatIsNoSongNamingTheFile)
{
    const InTemporaryDirectory folder;
    const QString wav = folder.path(QStringLiteral("song.wav"));
    ASSERT_TRUE(SyntheticSong::writeWav(wav, SyntheticSong::drums({ 120, 0.1, 4, 1 }, 44100), 44100, 1));
    QFile whole(wav);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();

    struct Refused {
        const char* name;
        QByteArray content; // written as the file, unless it is made below
        const char* reason;
    };
    QByteArray damaged = bytes;
    for (qsizetype i = 12; i < damaged.size(); i += 7)
        damaged[i] = static_cast<char>(damaged[i] ^ 0x5a);
    const std::vector<Refused> cases {
        { "empty.wav", {}, "the file is empty" },
        { "text.mp3", "not a song at all\n", "cannot be decoded" },
        { "damaged.wav", damaged, "cannot be decoded" },
        { "cut.flac", bytes.left(30), "cannot be decoded" },
        { "fifo.ogg", {}, "Not a regular file" },
        { "folder.wav", {}, "Not a regular file" },
        { "missing.wav", {}, "File not found" },
    };
    const PlantedFifo fifo(folder.path(QStringLiteral("fifo.ogg")));
    ASSERT_TRUE(fifo.created());
    ASSERT_TRUE(QDir(folder.here()).mkdir(QStringLiteral("folder.wav")));
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder.path(QLatin1String(c.name));
        if (!QFileInfo::exists(path) && std::string(c.name) != "missing.wav") {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.content);
        }
        const auto result = analysed(path);
        EXPECT_TRUE(result->error.startsWith(path + QStringLiteral(": ") + QLatin1String(c.reason)))
            << result->error.toStdString();
        EXPECT_TRUE(result->song.samples.empty());
        EXPECT_FALSE(result->grid);
    }
    EXPECT_FALSE(fifo.readerWasStuck());
}

// The envelope of a decoded song follows its samples: silence, then a beat.
TEST(SongAnalysis, DecodedSamplesGiveTheWaveformsEnvelope)
{
    const InTemporaryDirectory folder;
    const QString wav = folder.path(QStringLiteral("song.wav"));
    std::vector<float> samples(44100, 0.0f);
    for (std::size_t i = 22050; i < samples.size(); ++i)
        samples[i] = (i % 2 == 0) ? 0.5f : -0.25f;
    ASSERT_TRUE(SyntheticSong::writeWav(wav, samples, 44100, 2));
    const auto result = analysed(wav);
    ASSERT_TRUE(result->error.isEmpty()) << result->error.toStdString();
    ASSERT_NEAR(result->song.duration(), 1.0, 0.01);
    const auto buckets = WaveformEnvelope::of(result->song.samples, DecodedSong::SampleRate / 10);
    ASSERT_EQ(buckets.size(), 10u);
    EXPECT_NEAR(buckets[2].high - buckets[2].low, 0, 0.01) << "silence";
    // Resampled to half the rate, the alternation averages out to a steady level.
    EXPECT_GT(buckets[8].high, 0.05);
}

TEST(SongAnalysis, AMissingModuleIsToldWithTheSong)
{
    QString why;
    EXPECT_EQ(AudioModule::engine(QStringLiteral("/nonexistent/kinetar-audio.so"), why), nullptr);
    EXPECT_TRUE(why.startsWith(QStringLiteral("the audio module cannot be loaded"))) << why.toStdString();
}

} // namespace
