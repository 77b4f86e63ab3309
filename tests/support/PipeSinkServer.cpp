// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/PipeSinkServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

// Waits with the event loop running until `done` or the time is up.
template <typename Done> bool waitFor(Done done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    // Checked before the clock, so a condition that already holds succeeds at once.
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        // QProcess learns of its child's end through the event loop; without this, a dead server
        // would still seem to run.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return true;
}

} // namespace

// Brings the server up in steps: start it, wait for the FIFO, read it on a thread, wait for the
// socket, then point clients at it. A step that fails leaves its reason in m_why and the
// environment variables unset.
PipeSinkServer::PipeSinkServer()
{
    const QString pulseaudio = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
    if (pulseaudio.isEmpty()) {
        m_why = QStringLiteral("pulseaudio is not installed");
        return;
    }
    const QString fifo = m_folder.path() + QStringLiteral("/sink");
    m_socket = m_folder.path() + QStringLiteral("/native");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // These keep the server away from the user's own configuration and runtime files.
    environment.insert(QStringLiteral("HOME"), m_folder.path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_folder.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_folder.path());
    m_server.setProcessEnvironment(environment);
    m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The sink's clock is the system's (use_system_clock_for_timing): the
    // FIFO's bytes come at the pace of the steady clock whoever reads them.
    m_server.start(pulseaudio,
        { QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
            QStringLiteral("--use-pid-file=no"), QStringLiteral("--disable-shm=yes"),
            QStringLiteral("--log-level=error"), QStringLiteral("-L"),
            QStringLiteral("module-pipe-sink sink_name=kinetar file=%1 format=s16le rate=%2 channels=1 "
                           "use_system_clock_for_timing=yes")
                .arg(fifo)
                .arg(Rate),
            QStringLiteral("-L"),
            QStringLiteral("module-native-protocol-unix auth-anonymous=1 socket=%1").arg(m_socket) });
    if (!m_server.waitForStarted(5000)) {
        m_why = QStringLiteral("pulseaudio does not start");
        return;
    }
    // Ends both waits early when the server dies; asked again after each wait, it tells that from
    // success.
    const auto running = [this] { return m_server.state() != QProcess::NotRunning; };
    // The sink makes its FIFO first; it is read from the moment it is there.
    if (!waitFor([&] { return QFile::exists(fifo) || !running(); }, 10'000) || !running()) {
        m_why = QStringLiteral("pulseaudio ended at its start");
        return;
    }
    // Without O_NONBLOCK the open would block until a writer came, and a read could block past
    // m_stop.
    const int descriptor = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        m_why = QStringLiteral("the sink's FIFO cannot be opened");
        return;
    }
    m_listener = std::thread([this, descriptor] { listen(descriptor); });
    if (!waitFor([&] { return QFile::exists(m_socket) || !running(); }, 10'000) || !running()) {
        m_why = QStringLiteral("pulseaudio ended at its start");
        return;
    }
    // Set last, so that clients are sent only to a server whose socket exists.
    qputenv("PULSE_SERVER", ("unix:" + m_socket).toLocal8Bit());
    qputenv("PULSE_SINK", "kinetar");
}

PipeSinkServer::~PipeSinkServer()
{
    // The server goes first, while the listener still empties the FIFO; the last wait also
    // collects a killed process.
    if (m_server.state() != QProcess::NotRunning) {
        m_server.terminate();
        if (!m_server.waitForFinished(5000))
            m_server.kill();
        m_server.waitForFinished(5000);
    }
    m_stop = true;
    // Not joinable when the constructor gave up before the FIFO was open.
    if (m_listener.joinable())
        m_listener.join();
    qunsetenv("PULSE_SERVER");
    qunsetenv("PULSE_SINK");
}

// Runs on m_listener and owns the descriptor, which it closes at the end.
void PipeSinkServer::listen(int fifo)
{
    std::vector<char> bytes(65536);
    // A read may end in the middle of a sample: of 5 bytes, 4 make two samples and the fifth waits
    // in `kept` for the next read.
    bool oddByte = false;
    char kept = 0;
    while (!m_stop) {
        pollfd waiting { fifo, POLLIN, 0 };
        if (::poll(&waiting, 1, 50) <= 0)
            continue;
        const ssize_t got = ::read(fifo, bytes.data(), bytes.size());
        // Taken before the lock, so that waiting for a reader of the samples does not make the
        // piece look late.
        const Clock::time_point came = Clock::now();
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        // Zero means the writer has closed the FIFO.
        if (got <= 0)
            break;
        const std::lock_guard<std::mutex> hold(m_lock);
        // Noted before its samples are added, so the size is the index of the piece's first
        // sample.
        m_pieces.push_back({ came, m_samples.size() });
        for (ssize_t i = 0; i < got; ++i) {
            if (!oddByte) {
                kept = bytes[static_cast<std::size_t>(i)];
                oddByte = true;
                continue;
            }
            // Unsigned, so that a low byte of 0x80 or more does not spread its sign over the high
            // one. Bytes 0x34 0xFF make 0xFF34, which is -204.
            const auto low = static_cast<unsigned char>(kept);
            const auto high = static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]);
            m_samples.push_back(static_cast<qint16>(static_cast<std::uint16_t>(low | (high << 8))));
            oddByte = false;
        }
    }
    ::close(fifo);
}

// How far each piece after the first came behind its place in the stream: one that starts at
// sample Rate / 10 and came 0.103 s after the first gives 0.003. Needs at least one piece, and
// m_lock held by the caller.
std::vector<double> PipeSinkServer::offsets() const
{
    std::vector<double> found;
    const Clock::time_point origin = m_pieces.front().came;
    for (std::size_t i = 1; i < m_pieces.size(); ++i)
        found.push_back(std::chrono::duration<double>(m_pieces[i].came - origin).count()
            - static_cast<double>(m_pieces[i].first) / Rate);
    return found;
}

PipeSinkServer::Clock::time_point PipeSinkServer::start() const
{
    // A piece leaves the sink when the first of its samples is due, or
    // later when the sink or the reader woke late; the pieces the sink
    // renders ahead in the same turn come early by whole pieces. So the
    // pieces that came on time lie close together at the sink's own start:
    // the densest millisecond of the offsets. The first piece may hold
    // what waited in the FIFO before it was read, and is left out.
    if (m_pieces.size() < 2)
        return m_pieces.empty() ? Clock::time_point {} : m_pieces.front().came;
    std::vector<double> found = offsets();
    std::sort(found.begin(), found.end());
    constexpr double Near = 0.001;
    std::size_t best = 0, bestCount = 0, last = 0;
    // A window 2 * Near wide slides over the sorted offsets; `last` never moves back. For 0,
    // 0.0101, 0.0105, 0.0110 and 0.0300 the fullest window holds the middle three, and 0.0105 is
    // taken. A tie keeps the earlier window.
    for (std::size_t first = 0; first < found.size(); ++first) {
        while (last < found.size() && found[last] <= found[first] + 2 * Near)
            ++last;
        if (last - first > bestCount) {
            bestCount = last - first;
            best = first;
        }
    }
    const double onTime = found[best + bestCount / 2];
    return m_pieces.front().came + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(onTime));
}

// The moment each click began, reckoned from start() by its sample's index, not by when its piece
// came, so a late read does not shift it.
std::vector<PipeSinkServer::Clock::time_point> PipeSinkServer::clicksHeard(int loud) const
{
    const std::lock_guard<std::mutex> hold(m_lock);
    const Clock::time_point first = start();
    std::vector<Clock::time_point> found;
    // Far enough back for a loud sample at index 0 to count as a click.
    std::ptrdiff_t quietSince = -Rate;
    for (std::size_t i = 0; i < m_samples.size(); ++i) {
        if (std::abs(static_cast<int>(m_samples[i])) <= loud)
            continue;
        const auto at = static_cast<std::ptrdiff_t>(i);
        // Loud samples up to a tenth of a second after the last loud one belong to the same click.
        if (at - quietSince > Rate / 10)
            found.push_back(first
                + std::chrono::duration_cast<Clock::duration>(
                    std::chrono::duration<double>(static_cast<double>(i) / Rate)));
        // Moved by every loud sample, so a long sound counts once.
        quietSince = at;
    }
    return found;
}

// The lateness that about 99 in 100 pieces stay within, so that a rare stall does not decide it.
double PipeSinkServer::lateSeconds() const
{
    const std::lock_guard<std::mutex> hold(m_lock);
    if (m_pieces.size() < 2)
        return 0;
    const double onTime = std::chrono::duration<double>(start() - m_pieces.front().came).count();
    std::vector<double> late;
    for (const double offset : offsets())
        late.push_back(std::max(0.0, offset - onTime));
    std::sort(late.begin(), late.end());
    // Of 200 values this takes index 198, the second largest; up to 100 values it takes the
    // largest.
    return late[late.size() * 99 / 100];
}

std::size_t PipeSinkServer::samplesHeard() const
{
    // The listener may be adding samples at this moment.
    const std::lock_guard<std::mutex> hold(m_lock);
    return m_samples.size();
}
