// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/SyntheticSong.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace SyntheticSong {
namespace {

// Builds songs as float samples, nominally -1 to 1, and turns them into files. The drum pattern
// starts as faint noise and has each hit mixed in at its computed time, while the click track
// starts from silence. Either result can go to writeWav(), whose file encode() then hands to
// GStreamer for a compressed format.
enum class Drum { Bass, Snare, HiHat };

// Adds up to a quarter of a second of one drum to what is already there, so hits may overlap. What
// would run past the end of the song is cut off.
void strike(std::vector<float>& samples, double seconds, Drum drum, int rate, std::mt19937& random)
{
    std::normal_distribution<float> noise(0.0f, 1.0f);
    const auto start = static_cast<std::size_t>(std::lround(seconds * rate));
    const std::size_t length = static_cast<std::size_t>(rate) / 4;
    for (std::size_t i = 0; i < length && start + i < samples.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        double value = 0;
        switch (drum) {
        case Drum::Bass: // a falling sine, as a bass drum's skin sounds
            // The factor in Hz falls from 140 at the strike towards 50.
            value = 0.8 * std::exp(-t * 18) * std::sin(2 * std::numbers::pi * (50 + 90 * std::exp(-t * 30)) * t);
            break;
        case Drum::Snare:
            value = 0.35 * std::exp(-t * 25) * noise(random)
                + 0.2 * std::exp(-t * 20) * std::sin(2 * std::numbers::pi * 190 * t);
            break;
        case Drum::HiHat:
            value = 0.12 * std::exp(-t * 80) * noise(random);
            break;
        }
        samples[start + i] += static_cast<float>(value);
    }
}

} // namespace

std::vector<float> drums(const Pattern& pattern, int rate)
{
    std::vector<float> samples(static_cast<std::size_t>(pattern.seconds * rate));
    // One generator, seeded from the pattern, feeds the background and the drums in a fixed order,
    // so the same pattern gives the same song again.
    std::mt19937 random(pattern.seed);
    std::normal_distribution<float> noise(0.0f, 0.03f);
    for (float& sample : samples)
        sample = noise(random);
    const double period = 60.0 / pattern.bpm;
    for (int beat = 0;; ++beat) {
        // Reckoned from the beat's number, not by adding up periods, so rounding does not build
        // up: at 120 bpm with the first beat at 1 s, beat 3 falls at 2.5 s. The tempo must be
        // positive, or the loop does not reach its end.
        const double at = pattern.firstBeat + beat * period;
        if (at >= pattern.seconds)
            break;
        strike(samples, at, Drum::Bass, rate, random);
        if (beat % 2 == 1)
            strike(samples, at, Drum::Snare, rate, random);
        // After the last beat this may lie beyond the song; strike() then writes nothing.
        strike(samples, at + period / 2, Drum::HiHat, rate, random);
    }
    return samples;
}

std::vector<float> clicks(double bpm, double seconds, int rate)
{
    std::vector<float> samples(static_cast<std::size_t>(seconds * rate), 0.0F);
    const auto length = static_cast<std::size_t>(0.02 * rate);
    // Only clicks that end before the song does are made: 2 s at 120 bpm get them at 0, 0.5, 1 and
    // 1.5 s.
    for (int beat = 0; beat * 60.0 / bpm + 0.02 < seconds; ++beat) {
        const double at = beat * 60.0 / bpm;
        const auto first = static_cast<std::size_t>(std::llround(at * rate));
        // The sine's time runs from the click's own first sample, so every click has the same
        // shape wherever its beat falls.
        for (std::size_t i = 0; i < length && first + i < samples.size(); ++i)
            samples[first + i]
                = 0.8F * static_cast<float>(std::sin(2 * std::numbers::pi * 1000.0 * static_cast<double>(i) / rate));
    }
    return samples;
}

bool writeWav(const QString& fileName, const std::vector<float>& samples, int rate, int channels)
{
    QByteArray data;
    data.reserve(static_cast<qsizetype>(samples.size()) * 2 * channels);
    for (float sample : samples) {
        // Overlapping drums can exceed 1, and without the clamp the value would not fit 16 bits.
        // Full scale becomes 32767 or -32767.
        const auto value = static_cast<qint16>(std::lround(std::clamp(sample, -1.0f, 1.0f) * 32767.0f));
        for (int c = 0; c < channels; ++c) {
            char bytes[2];
            qToLittleEndian(value, bytes);
            data.append(bytes, 2);
        }
    }
    const auto u32 = [](quint32 value) {
        QByteArray bytes(4, '\0');
        qToLittleEndian(value, bytes.data());
        return bytes;
    };
    const auto u16 = [](quint16 value) {
        QByteArray bytes(2, '\0');
        qToLittleEndian(value, bytes.data());
        return bytes;
    };
    // The RIFF size leaves out its own 8 leading bytes: 4 for "WAVE", 24 for the format chunk and
    // 8 for the data chunk's header make the 36. At 22050 Hz mono the byte rate is 44100 and a
    // sample frame takes 2 bytes.
    QByteArray file = "RIFF" + u32(static_cast<quint32>(36 + data.size())) + "WAVEfmt " + u32(16) + u16(1)
        + u16(static_cast<quint16>(channels)) + u32(static_cast<quint32>(rate))
        + u32(static_cast<quint32>(rate * channels * 2)) + u16(static_cast<quint16>(channels * 2)) + u16(16) + "data"
        + u32(static_cast<quint32>(data.size())) + data;
    QFile out(fileName);
    // QFile buffers its writes, so a full disk may show only at the flush.
    return out.open(QIODevice::WriteOnly) && out.write(file) == file.size() && out.flush();
}

bool encode(const QString& wav, const QString& format, const QString& fileName, QString& why)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("gst-launch-1.0"));
    if (tool.isEmpty()) {
        why = QStringLiteral("GStreamer's gst-launch-1.0 is not installed");
        return false;
    }
    // Any format other than "flac" and "ogg" is encoded as MP3.
    QStringList encoder;
    if (format == QLatin1String("flac"))
        encoder = { QStringLiteral("flacenc") };
    else if (format == QLatin1String("ogg"))
        encoder = { QStringLiteral("vorbisenc"), QStringLiteral("!"), QStringLiteral("oggmux") };
    else
        encoder = { QStringLiteral("lamemp3enc") };
    // QProcess starts the tool without a shell, so the "!" between elements needs no quoting.
    QStringList arguments { QStringLiteral("-q"), QStringLiteral("filesrc"), QStringLiteral("location=") + wav,
        QStringLiteral("!"), QStringLiteral("wavparse"), QStringLiteral("!"), QStringLiteral("audioconvert"),
        QStringLiteral("!") };
    arguments += encoder;
    arguments += { QStringLiteral("!"), QStringLiteral("filesink"), QStringLiteral("location=") + fileName };
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(tool, arguments);
    // The wait also fails when the tool cannot start or takes over a minute; one still running is
    // killed as `process` goes out of scope. The merged channels put its error text into `why`.
    if (!process.waitForFinished(60'000) || process.exitCode() != 0 || !QFile::exists(fileName)) {
        why = QStringLiteral("GStreamer cannot encode %1 here: %2")
                  .arg(format, QString::fromLocal8Bit(process.readAll()).trimmed());
        return false;
    }
    return true;
}

} // namespace SyntheticSong
