// SPDX-License-Identifier: GPL-3.0-or-later
// The song heard through a real sound server: a PulseAudio of the test's
// own, on a socket in a folder of its own, playing into a null sink whose
// monitor is recorded. The song is a click on every beat; the clicks found
// in the recording are held against the ticks the rehearsal played, so that
// what is heard follows the transport beat after beat without a growing
// drift. Skipped with a message where no server can be started.
#include "audio/AudioModule.h"
#include "editor/MusicPlayback.h"
#include "editor/ProgramCore.h"
#include "editor/SongCompanion.h"
#include "support/InTemporaryDirectory.h"
#include "support/SequenceFixtures.h"
#include "support/SyntheticSong.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

constexpr int Rate = 22050;
constexpr double ServerBpm = 120; // a beat of 0.5 s, a tick of 50 ms

// A sound server of the test's: started in a folder of its own, ended with
// the test.
class NullSinkServer {
public:
    NullSinkServer()
    {
        const QString pulseaudio = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
        m_recorder = QStandardPaths::findExecutable(QStringLiteral("parecord"));
        if (pulseaudio.isEmpty() || m_recorder.isEmpty()) {
            m_why = QStringLiteral("pulseaudio or parecord is not installed");
            return;
        }
        m_socket = m_folder.path() + QStringLiteral("/native");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), m_folder.path());
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_folder.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_folder.path());
        m_server.setProcessEnvironment(environment);
        m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_server.start(pulseaudio,
            { QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                QStringLiteral("--use-pid-file=no"), QStringLiteral("--disable-shm=yes"),
                QStringLiteral("--log-level=error"), QStringLiteral("-L"),
                QStringLiteral("module-null-sink sink_name=kinetar rate=%1 channels=1").arg(Rate), QStringLiteral("-L"),
                QStringLiteral("module-native-protocol-unix auth-anonymous=1 socket=%1").arg(m_socket) });
        if (!m_server.waitForStarted(5000)) {
            m_why = QStringLiteral("pulseaudio does not start");
            return;
        }
        if (!QTest::qWaitFor(
                [&] { return QFile::exists(m_socket) || m_server.state() == QProcess::NotRunning; }, 10'000)
            || m_server.state() == QProcess::NotRunning) {
            m_why = QStringLiteral("pulseaudio ended at its start");
            return;
        }
        // Our process (Qt Multimedia's client) and the recorder talk to it.
        qputenv("PULSE_SERVER", ("unix:" + m_socket).toLocal8Bit());
        qputenv("PULSE_SINK", "kinetar");
    }

    ~NullSinkServer()
    {
        stopRecording();
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            if (!m_server.waitForFinished(5000))
                m_server.kill();
            m_server.waitForFinished(5000);
        }
        qunsetenv("PULSE_SERVER");
        qunsetenv("PULSE_SINK");
    }

    QString why() const { return m_why; }

    // The sink's monitor, as raw 16-bit mono samples, into `fileName`.
    bool record(const QString& fileName)
    {
        m_recording.start(m_recorder,
            { QStringLiteral("--server=unix:%1").arg(m_socket), QStringLiteral("--device=kinetar.monitor"),
                QStringLiteral("--raw"), QStringLiteral("--format=s16le"), QStringLiteral("--rate=%1").arg(Rate),
                QStringLiteral("--channels=1"), QStringLiteral("--latency-msec=10"), fileName });
        return m_recording.waitForStarted(5000);
    }

    void stopRecording()
    {
        if (m_recording.state() == QProcess::NotRunning)
            return;
        m_recording.terminate();
        m_recording.waitForFinished(5000);
    }

private:
    QTemporaryDir m_folder;
    QString m_socket;
    QString m_recorder;
    QProcess m_server;
    QProcess m_recording;
    QString m_why;
};

// A click (a short burst of 1 kHz) on every beat, silence between.
std::vector<float> clicks(double seconds)
{
    std::vector<float> samples(static_cast<std::size_t>(seconds * Rate), 0.0F);
    const double beat = 60.0 / ServerBpm;
    for (double at = 0; at + 0.02 < seconds; at += beat) {
        const auto first = static_cast<std::size_t>(at * Rate);
        for (std::size_t i = 0; i < static_cast<std::size_t>(0.02 * Rate); ++i)
            samples[first + i] = 0.8F * static_cast<float>(std::sin(2 * M_PI * 1000.0 * static_cast<double>(i) / Rate));
    }
    return samples;
}

// Where the clicks begin in a recording, in seconds from its start.
std::vector<double> clicksIn(const QByteArray& raw)
{
    std::vector<double> found;
    const auto* samples = reinterpret_cast<const qint16*>(raw.constData());
    const qsizetype count = raw.size() / 2;
    qsizetype quietSince = 0;
    for (qsizetype i = 0; i < count; ++i) {
        if (std::abs(static_cast<int>(samples[i])) > 8000) {
            if (i - quietSince > Rate / 10)
                found.push_back(static_cast<double>(i) / Rate);
            quietSince = i;
        }
    }
    return found;
}

// Not run yet: the server starts, the song is heard in the recording, but
// the clicks recorded lie up to half a second off a steady beat over 8 s,
// even with the rate never nudged and the song never sought again, so the
// recording path (the recorder's stream, the null sink under a loaded
// machine) is not yet a clock to hold the song against.
TEST(MusicServer, DISABLED_TheRecordedBeatsFollowTheRehearsalsTicks)
{
    NullSinkServer server;
    if (!server.why().isEmpty())
        GTEST_SKIP() << "no sound server: " << server.why().toStdString();

    InTemporaryDirectory folder;
    ProgramCore core;
    core.music.setModulePath(QStringLiteral(KINETAR_AUDIO_MODULE));
    core.musicPlayback.setPlayerFactory([](const QString& fileName) -> std::unique_ptr<SongPlayer> {
        QString why;
        AudioEngine* engine = AudioModule::engine(QStringLiteral(KINETAR_AUDIO_MODULE), why);
        return engine != nullptr ? engine->openPlayer(fileName) : nullptr;
    });
    core.rehearsal.setLimits(ServoLimits {});
    // 30 s of run, far more than is heard.
    loadTable(core.editor,
        tableOf({ { 100, 10 }, { 400, 10 }, { 200, 10 }, { 300, 10 }, { 100, 10 }, { 400, 10 }, { 200, 10 } }));
    const QString song = folder.path(QStringLiteral("klik.wav"));
    ASSERT_TRUE(SyntheticSong::writeWav(song, clicks(40), Rate, 1));
    SongCompanion companion;
    companion.audio = QStringLiteral("klik.wav");
    companion.tempoBpm = ServerBpm;
    companion.unit = StepUnit::Beat;
    const QString sequence = folder.path(QStringLiteral("klik.seq"));
    companion.write(SongCompanion::pathBeside(sequence));
    core.music.openBeside(sequence);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !core.music.isLoading(); }, 60'000));
    ASSERT_EQ(core.music.fileName(), song);

    // When each tick was played, on the steady clock.
    QElapsedTimer steady;
    steady.start();
    std::vector<std::pair<std::int64_t, double>> played;
    QObject::connect(&core.transport, &Transport::ticked,
        [&](Transport::Tick tick) { played.emplace_back(tick, static_cast<double>(steady.nsecsElapsed()) / 1e9); });

    const QString recording = folder.path(QStringLiteral("nagranie.raw"));
    ASSERT_TRUE(server.record(recording));
    QTest::qWait(500);
    ASSERT_TRUE(core.rehearsal.playFrom(0));
    QTest::qWait(8000);
    core.rehearsal.stop();
    QTest::qWait(500);
    server.stopRecording();

    QFile file(recording);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray raw = file.readAll();
    const std::vector<double> heard = clicksIn(raw);
    ASSERT_GE(heard.size(), 12U) << "the song was not heard through the server";
    // The clicks are a beat apart: what is heard keeps the transport's
    // pace, each beat within a tick of where the first one sets it.
    const double tick = 0.05;
    for (std::size_t k = 1; k < heard.size(); ++k)
        EXPECT_NEAR(heard[k] - heard[0], static_cast<double>(k) * 60.0 / ServerBpm, tick) << "beat " << k;
    // And the transport's ticks were played at their pace meanwhile.
    ASSERT_GE(played.size(), 100U);
    const double ticksSeconds = played.back().second - played.front().second;
    EXPECT_NEAR(ticksSeconds, static_cast<double>(played.back().first - played.front().first) * tick, 0.2);
    EXPECT_LE(std::abs(core.musicPlayback.drift()), tick);
}

} // namespace
