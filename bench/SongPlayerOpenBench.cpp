// SPDX-License-Identifier: GPL-3.0-or-later
// The song's player (Qt Multimedia's QMediaPlayer with its audio output and
// GStreamer's pipeline) made for the first time in a process, as the first
// F5 with a song made it, beside an empty turn of the event loop measured in
// the same run. Each figure is the median of runs in fresh processes (the
// first player of a process is the costly one), the song decoded first on a
// thread of its own as the program does before any song can be played:
// - the player made on the window's thread (openPlayer), and a second one;
// - F5 as the program makes it now: the window thread's wait in the first
//   play of MusicPlayback, the player made on a thread of its own once the
//   song is decoded, and the time until the song has sounded 50 ms; the
//   same with the player made at F5 on the window's thread, as it was.
// With pulseaudio installed the runs are made against a server of the
// bench's own (the tests' sink on the steady clock), and again with no server at all.
// Run offscreen:
//   QT_QPA_PLATFORM=offscreen bench_song_player_open
#include "audio/AudioModule.h"
#include "editor/ProgramCore.h"
#include "editor/SongCompanion.h"
#include "model/StepTable.h"
#include "support/PipeSinkServer.h"
#include "support/SyntheticSong.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

namespace {

constexpr int Runs = 7;

double msSince(const QElapsedTimer& clock)
{
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

// One turn of the event loop that runs one posted call.
double emptyTurnMs()
{
    std::vector<double> times;
    for (int k = 0; k < 101; ++k) {
        bool ran = false;
        QElapsedTimer clock;
        clock.start();
        QMetaObject::invokeMethod(
            qApp, [&] { ran = true; }, Qt::QueuedConnection);
        while (!ran)
            QCoreApplication::processEvents();
        times.push_back(msSince(clock));
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The song decoded through the module on a thread of its own, as the
// program's analysis does: GStreamer is started there, not here.
bool decodeElsewhere(AudioEngine& engine, const QString& song)
{
    QString failure;
    QThread* const thread = QThread::create([&] {
        DecodedSong decoded;
        const std::atomic_bool cancelled { false };
        failure = engine.decode(
            song, decoded, [](double) {}, cancelled);
    });
    thread->start();
    thread->wait();
    delete thread;
    if (!failure.isEmpty())
        std::fprintf(stderr, "decoding: %s\n", qPrintable(failure));
    return failure.isEmpty();
}

// As F5 made the player before: on the window's thread, when the song was
// first to be heard (its rate and muting kept until then).
class MadeAtFirstUse final : public SongPlayer {
public:
    MadeAtFirstUse(AudioEngine& engine, QString fileName)
        : m_engine(engine)
        , m_fileName(std::move(fileName))
    {
    }
    void seek(double seconds) override { made().seek(seconds); }
    void play() override { made().play(); }
    void pause() override { made().pause(); }
    bool isPlaying() const override { return m_player && m_player->isPlaying(); }
    double position() const override { return m_player ? m_player->position() : 0.0; }
    void setRate(double rate) override
    {
        m_rate = rate;
        if (m_player)
            m_player->setRate(rate);
    }
    void setMuted(bool muted) override
    {
        m_muted = muted;
        if (m_player)
            m_player->setMuted(muted);
    }
    QString error() const override { return m_player ? m_player->error() : QString(); }

private:
    SongPlayer& made()
    {
        if (!m_player) {
            m_player = m_engine.openPlayer(m_fileName);
            m_player->setRate(m_rate);
            m_player->setMuted(m_muted);
        }
        return *m_player;
    }

    AudioEngine& m_engine;
    QString m_fileName;
    std::unique_ptr<SongPlayer> m_player;
    double m_rate = 1;
    bool m_muted = false;
};

// One child's figures: "window <first> <second>", or "program <wait>
// <sounding>" and "before <wait> <sounding>" for F5 now and as it was.
int child(const QString& mode, const QString& song)
{
    QString why;
    AudioEngine* const engine = AudioModule::engine(QStringLiteral(KINETAR_AUDIO_MODULE), why);
    if (engine == nullptr) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 1;
    }
    if (mode == QStringLiteral("window")) {
        if (!decodeElsewhere(*engine, song))
            return 1;
        QElapsedTimer clock;
        clock.start();
        std::unique_ptr<SongPlayer> first = engine->openPlayer(song);
        const double firstMs = msSince(clock);
        first.reset();
        clock.restart();
        std::unique_ptr<SongPlayer> second = engine->openPlayer(song);
        const double secondMs = msSince(clock);
        std::printf("%f %f\n", firstMs, secondMs);
        return 0;
    }
    // The program: the song opened beside a sequence, F5 once it is there.
    const QTemporaryDir folder;
    ProgramCore core(folder.path());
    core.music.setModulePath(QStringLiteral(KINETAR_AUDIO_MODULE));
    core.rehearsal.setLimits(ServoLimits {});
    if (mode == QStringLiteral("before")) {
        core.musicPlayback.setPlayerFactory(
            [engine](const QString& fileName) { return std::make_unique<MadeAtFirstUse>(*engine, fileName); });
    }
    auto table = std::make_unique<StepTable>();
    table->LastStep = 3;
    for (int k = 0; k <= 3; ++k)
        table->Steps[static_cast<std::size_t>(k)] = TStep { { static_cast<std::uint16_t>(100 + 50 * k) }, 20 };
    core.document.take(std::span<const TStep>(table->Steps.data(), 4));
    SongCompanion companion;
    companion.audio = song;
    const QString sequence = folder.filePath(QStringLiteral("taniec.seq"));
    companion.write(SongCompanion::pathBeside(sequence));
    core.music.openBeside(sequence);
    while (core.music.isLoading())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Whatever the program does meanwhile (the user reads the waveform).
    QElapsedTimer idle;
    idle.start();
    while (idle.elapsed() < 1500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QElapsedTimer clock;
    clock.start();
    core.rehearsal.playFrom(0);
    core.rehearsal.timer().OnTimer(); // the first tick played starts the song
    const double waitMs = msSince(clock);
    double soundingMs = -1;
    while (clock.elapsed() < 10'000) {
        const SongPlayer* const player = core.musicPlayback.player();
        if (player != nullptr && player->position() > 0.05) {
            soundingMs = msSince(clock);
            break;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    core.rehearsal.stop();
    std::printf("%f %f\n", waitMs, soundingMs);
    return 0;
}

struct Figures {
    std::vector<double> a;
    std::vector<double> b;
};

double median(std::vector<double> v)
{
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double worst(const std::vector<double>& v)
{
    return v.empty() ? -1 : *std::max_element(v.begin(), v.end());
}

Figures runChildren(const QString& mode, const QString& song, const QProcessEnvironment& environment)
{
    Figures figures;
    for (int run = 0; run < Runs; ++run) {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--child"), mode, song });
        if (!process.waitForFinished(60'000) || process.exitCode() != 0)
            continue;
        const QList<QByteArray> words = process.readAllStandardOutput().trimmed().split(' ');
        if (words.size() != 2)
            continue;
        figures.a.push_back(words[0].toDouble());
        figures.b.push_back(words[1].toDouble());
    }
    return figures;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 4 && arguments[1] == QStringLiteral("--child"))
        return child(arguments[2], arguments[3]);

    const QTemporaryDir folder;
    const QString song = folder.filePath(QStringLiteral("song.wav"));
    if (!SyntheticSong::writeWav(song, SyntheticSong::drums({ 120, 0.2, 60, 1 }, 44100), 44100, 2)) {
        std::printf("cannot write %s\n", qPrintable(song));
        return 1;
    }
    const double turnMs = emptyTurnMs();
    std::printf("The first song player of a process, median of %d processes (a 60 s WAV, decoded first)\n", Runs);
    std::printf("Reference: an empty turn of the event loop   %8.3f ms\n\n", turnMs);

    // The sound server of the tests, with the bench's processes pointed at
    // it while it lives.
    const PipeSinkServer server;
    const QString serverAddress = qEnvironmentVariable("PULSE_SERVER");
    struct Setting {
        const char* name;
        bool withServer;
    };
    for (const Setting setting : { Setting { "a sound server (pulseaudio, a sink on the steady clock)", true },
             Setting { "no sound server", false } }) {
        if (setting.withServer && !server.why().isEmpty()) {
            std::printf("%s: cannot be started here\n\n", setting.name);
            continue;
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PULSE_SERVER"),
            setting.withServer ? serverAddress : folder.filePath(QStringLiteral("no-server")));
        const Figures window = runChildren(QStringLiteral("window"), song, environment);
        const Figures program = runChildren(QStringLiteral("program"), song, environment);
        const Figures before = runChildren(QStringLiteral("before"), song, environment);
        std::printf("With %s\n", setting.name);
        std::printf("  made on the window's thread, the first    %8.1f ms  (worst %.1f; %.0f x the turn)\n",
            median(window.a), worst(window.a), median(window.a) / turnMs);
        std::printf(
            "  the second player of the process          %8.1f ms  (worst %.1f)\n", median(window.b), worst(window.b));
        std::printf("  F5 now: the window thread's wait          %8.3f ms  (worst %.3f; %.1f x the turn)\n",
            median(program.a), worst(program.a), median(program.a) / turnMs);
        std::printf("  F5 to the song sounding                   %8.1f ms  (worst %.1f)\n", median(program.b),
            worst(program.b));
        std::printf(
            "  F5 as it was (made at F5): the wait       %8.1f ms  (worst %.1f)\n", median(before.a), worst(before.a));
        std::printf("  F5 as it was: to the song sounding        %8.1f ms  (worst %.1f)\n\n", median(before.b),
            worst(before.b));
    }
    return 0;
}
