// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/RobotLink.h"

#include "link/ListedPorts.h"
#include "link/PortLock.h"
#include "link/PortNames.h"
#include "link/SerialPortList.h"
#include "link/TerminalDevice.h"
#include "model/ErrorSink.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <optional>
#include <utility>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A device that went away is looked at again after this, twice as long each
// time it goes again at once, so that a device that keeps failing is not
// opened over and over.
constexpr std::chrono::milliseconds FirstRetry { 250 };
constexpr std::chrono::milliseconds LongestRetry { 4000 };
// A port held without a lock file (only the kernel's exclusive flag) tells
// nobody when it is let go: it is tried again this often.
constexpr std::chrono::milliseconds HeldRetry { 2000 };

QString whyClosed(const SerialPortHandle::Outcome& outcome)
{
    using Outcome = SerialPortHandle::Outcome;
    switch (outcome.kind) {
    case Outcome::Opened:
        break;
    case Outcome::Missing:
        return QCoreApplication::translate("RobotLink", "brak urządzenia");
    case Outcome::NoPermission:
        return QCoreApplication::translate("RobotLink",
            "brak uprawnień do portu; dołącz do grupy dialout "
            "(sudo usermod -aG dialout $USER) i zaloguj się ponownie");
    case Outcome::Held:
        if (outcome.holder > 0)
            return QCoreApplication::translate("RobotLink", "zajęty przez inny program (PID %1)").arg(outcome.holder);
        return QCoreApplication::translate("RobotLink", "zajęty przez inny program");
    case Outcome::Exclusive:
        return QCoreApplication::translate("RobotLink",
            "zajęty: terminal ma ustawioną flagę wyłączności (TIOCEXCL), a żaden program nie "
            "zostawił pliku blokady; trzyma go program bez blokady albo flaga została po "
            "programie zabitym w trakcie pracy (kill -9). Zamknij tamten program albo odłącz "
            "i podłącz urządzenie (symulator: uruchom go ponownie); Kinetar próbuje co %1 s")
            .arg(std::chrono::duration_cast<std::chrono::seconds>(HeldRetry).count());
    case Outcome::NotSerial:
        return QCoreApplication::translate("RobotLink", "to nie jest port szeregowy");
    case Outcome::Console:
        return QCoreApplication::translate("RobotLink", "port konsoli systemu, nie jest otwierany");
    case Outcome::ControllingTerminal:
        return QCoreApplication::translate(
            "RobotLink", "terminal używany przez inny program (czyjś terminal sterujący), nie jest otwierany");
    case Outcome::UntrustedLink:
        return QCoreApplication::translate("RobotLink",
            "dowiązanie symboliczne w folderze wspólnym (z bitem sticky) należy do innego "
            "użytkownika; nie jest otwierane");
    case Outcome::Failed:
        return QCoreApplication::translate("RobotLink", "nie można otworzyć (%1)")
            .arg(QString::fromLocal8Bit(std::strerror(outcome.error)));
    }
    return {};
}

// "zapytanie", "zapytania", "zapytań" as Polish counts them.
QString requests(int count)
{
    const int lastTwo = count % 100;
    const int last = count % 10;
    if (count == 1)
        return QCoreApplication::translate("RobotLink", "zapytanie");
    if (last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14))
        return QCoreApplication::translate("RobotLink", "zapytania");
    return QCoreApplication::translate("RobotLink", "zapytań");
}

// Why a link that leads to another pseudo-terminal than it did is not followed.
const char* const StaleLink = QT_TRANSLATE_NOOP("RobotLink",
    "dowiązanie prowadzi do innego pseudoterminala niż wtedy, gdy zaczęto go używać (numer "
    "zamkniętego terminala dostał inny); nie jest otwierane, dopóki dowiązanie nie powstanie na nowo");

// Why a pseudo-terminal that went away is not waited for.
const char* const PseudoTerminalEnded = QT_TRANSLATE_NOOP("RobotLink",
    "pseudoterminal zamknięty; jego numer dostanie następny otwarty terminal, więc nie jest otwierany ponownie "
    "(Szukaj robota albo Inny port… otworzą go)");

} // namespace

struct RobotLink::Candidate {
    enum class Kind { Com1, Com2, Chosen };
    Kind kind = Kind::Com1;
    QString path; // as configured or chosen
    QString serialNumber; // of its USB device, where known
    std::unique_ptr<PortProbe> probe;
    bool inDetection = false; // the probe belongs to a detection run
    bool listenOn = false; // an open, silent port stays open until the robot greets
    bool robotSeen = false; // the robot was here; it is waited for when it goes
    bool gone = false; // the robot's port went away and has not answered since
    bool rejected = false; // looked at and no robot: not again until it goes away
    // A pseudo-terminal's own name (/dev/pts/3) names one terminal for as
    // long as it lasts: once it has gone, the system gives its number to
    // whichever terminal opens next (somebody's, another program's), so the
    // name is not looked at again until the user searches or chooses anew.
    bool pseudoTerminalName = false;
    bool ended = false;
    QByteArray identity; // of the terminal there when the name was taken up
    QByteArray nameIdentity; // of the name itself then (a link: when it was made)
    bool held = false;
    // Looked at again only once something changes where it is (its
    // permissions, its lock), not on a clock.
    bool awaitChange = false;
    QString lock;
    pid_t holder = 0;
    Clock::time_point notBefore {};
    std::chrono::milliseconds retryAfter = FirstRetry;

    QString label() const
    {
        switch (kind) {
        case Kind::Com1:
            return QStringLiteral("COM1");
        case Kind::Com2:
            return QStringLiteral("COM2");
        case Kind::Chosen:
            break;
        }
        return QFileInfo(path).fileName();
    }
    int portNumber() const { return kind == Kind::Com1 ? 1 : kind == Kind::Com2 ? 2 : 0; }
    // It went away: true when it is over for good (a pseudo-terminal).
    bool wentAway()
    {
        ended = ended || pseudoTerminalName;
        return ended;
    }
    // A pseudo-terminal's name that now leads to another terminal than the
    // one it was taken up for (gone and its number given again between two
    // looks) is over as well.
    bool anotherTerminal()
    {
        if (pseudoTerminalName && !ended && TerminalIdentity(path) != identity)
            ended = true;
        return ended;
    }
    void takeUp()
    {
        identity = TerminalIdentity(path);
        nameIdentity = NameIdentity(path);
    }
    // A link left behind to a pseudo-terminal's number (its simulator
    // killed): unchanged since it was taken up, it now leads to another
    // pseudo-terminal than it did, which is not opened. A link made again
    // is taken up anew.
    bool staleLink()
    {
        if (pseudoTerminalName)
            return false;
        if (NameIdentity(path) != nameIdentity) {
            takeUp();
            return false;
        }
        return TerminalIdentity(path) != identity && IsPseudoTerminalPath(RealDeviceName(path));
    }
    void backOff()
    {
        notBefore = Clock::now() + retryAfter;
        retryAfter = std::min(retryAfter * 2, LongestRetry);
    }
};

RobotLink::RobotLink(const CommandFrame& frame, RememberedPorts remembered)
    : CommPortDriver1(frame.handedOver)
    , m_remembered(std::move(remembered))
{
    // The port's thread answers the robot; what it meets comes here.
    connect(
        &CommPortDriver1, &CommPortThread::requested, this, [this] { ErrorSink::guard([this] { requestsCame(); }); });
    connect(&CommPortDriver1, &CommPortThread::gone, this, [this] { ErrorSink::guard([this] { robotGone(); }); });
    connect(&CommPortDriver1, &CommPortThread::failed, this, [](const QString& text) { ErrorSink::report(text); });
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, &RobotLink::lookAgain);
    m_rateClock.setInterval(1000);
    connect(&m_rateClock, &QTimer::timeout, this, &RobotLink::countRequests);
    connect(&m_watcher, &PortWatcher::changed, this, [this] {
        for (auto& candidate : m_candidates)
            candidate->awaitChange = false;
        lookAgain();
    });
    connect(&m_watcher, &PortWatcher::lockReleased, this, &RobotLink::retryHeld);
    m_chosenPath = m_remembered.last();
    m_chosenSerial = m_remembered.lastSerialNumber();
}

RobotLink::~RobotLink()
{
    m_retry.stop();
    disconnect(&CommPortDriver1, nullptr, this, nullptr);
    CommPortDriver1.ClosePort();
    for (auto& candidate : m_candidates) {
        if (candidate->probe) {
            disconnect(candidate->probe.get(), nullptr, this, nullptr);
            candidate->probe->abandon();
        }
    }
}

QString RobotLink::reasonClosed(const SerialPortHandle::Outcome& outcome)
{
    return whyClosed(outcome);
}

QString RobotLink::DetectionReport() const
{
    QStringList lines;
    for (const ReportLine& line : m_report)
        lines.append(line.head + line.shown);
    return lines.join(QLatin1Char('\n'));
}

void RobotLink::report(const Candidate& candidate, std::function<QString()> found)
{
    // One line per port, the latest attempt's; a port keeps its place.
    const QString head = QStringLiteral("%1 (%2): ").arg(candidate.label(), candidate.path);
    QString shown = found();
    const auto existing
        = std::find_if(m_report.begin(), m_report.end(), [&](const ReportLine& l) { return l.head == head; });
    if (existing != m_report.end()) {
        existing->found = std::move(found);
        if (existing->shown == shown)
            return;
        existing->shown = std::move(shown);
    } else {
        m_report.push_back({ head, std::move(found), std::move(shown) });
    }
    tellReport();
}

void RobotLink::tellReport()
{
    emit reportChanged(DetectionReport());
}

void RobotLink::setMode(Mode mode)
{
    if (mode != Mode::Chosen && std::exchange(m_choiceOnTrial, false)) {
        // Searched or let go before the choice was settled: as if never made.
        m_chosenPath = m_acceptedChoice.first;
        m_chosenSerial = m_acceptedChoice.second;
    }
    closeEverything();
    m_candidates.clear();
    m_mode = mode;
    const auto add = [this](Candidate::Kind kind, const QString& path, const QString& serial) {
        auto candidate = std::make_unique<Candidate>();
        candidate->kind = kind;
        candidate->path = path;
        candidate->serialNumber = serial;
        candidate->listenOn = kind == Candidate::Kind::Chosen;
        candidate->pseudoTerminalName = IsPseudoTerminalPath(path);
        candidate->takeUp();
        m_candidates.push_back(std::move(candidate));
    };
    if (mode == Mode::Search) {
        add(Candidate::Kind::Com1, SerialDevicePath(1), {});
        add(Candidate::Kind::Com2, SerialDevicePath(2), {});
        // The chosen port last, unless it is one of the two.
        if (!m_chosenPath.isEmpty()) {
            const QString chosen = RealDeviceName(m_chosenPath);
            if (chosen != RealDeviceName(SerialDevicePath(1)) && chosen != RealDeviceName(SerialDevicePath(2)))
                add(Candidate::Kind::Chosen, m_chosenPath, m_chosenSerial);
        }
    } else if (mode == Mode::Chosen) {
        add(Candidate::Kind::Chosen, m_chosenPath, m_chosenSerial);
    }
}

void RobotLink::closeEverything()
{
    m_retry.stop();
    m_rateClock.stop();
    m_rate = 0;
    m_inUse = nullptr;
    m_detecting = false;
    CommPortDriver1.ClosePort();
    if (!m_robotKey.isEmpty())
        emit robotLeft(std::exchange(m_robotKey, QString()));
    for (auto& candidate : m_candidates)
        dropProbe(*candidate);
}

void RobotLink::DetectRobot()
{
    setMode(Mode::Search);
    startDetection();
}

void RobotLink::choosePort(const QString& devicePath)
{
    // On trial until its port has been opened: a choice refused goes back
    // to the one before, and is not remembered.
    if (!m_choiceOnTrial) {
        m_acceptedChoice = { m_chosenPath, m_chosenSerial };
        m_modeBeforeTrial = m_mode;
    }
    m_choiceOnTrial = true;
    ++m_choices;
    m_chosenPath = devicePath;
    // Its serial number lets it be found again under another name.
    m_chosenSerial.clear();
    const QString device = RealDeviceName(devicePath);
    for (const SerialPortInfo& port : AvailableSerialPorts()) {
        if (port.device == device)
            m_chosenSerial = port.serialNumber;
    }
    setMode(Mode::Chosen);
    startDetection();
}

// Detection afresh over the ports of the mode: a new report, the first port first.
void RobotLink::startDetection()
{
    m_report.clear();
    emit reportChanged(DetectionReport());
    m_detecting = true;
    m_detectionNext = 0;
    updateState();
    nextInDetection();
}

void RobotLink::disconnectPort()
{
    const bool wasOpen = !portInUse().isEmpty();
    setMode(Mode::Off);
    watchPorts();
    updateState();
    if (wasOpen)
        emit message(TextRecipe("RobotLink", QT_TRANSLATE_NOOP("RobotLink", "Port robota zamknięty")));
}

void RobotLink::ClosePort()
{
    setMode(Mode::Off);
    watchPorts();
    updateState();
}

void RobotLink::nextInDetection()
{
    while (m_detectionNext < m_candidates.size()) {
        Candidate& candidate = *m_candidates[m_detectionNext++];
        // A port with no device costs nothing: told at once.
        if (!QFileInfo::exists(candidate.path)) {
            const QString missing = whyClosed({ SerialPortHandle::Outcome::Missing, candidate.path });
            report(candidate, [path = candidate.path] {
                return whyClosed({ SerialPortHandle::Outcome::Missing, path });
            });
            candidate.wentAway();
            if (m_choiceOnTrial && candidate.kind == Candidate::Kind::Chosen && m_mode == Mode::Chosen)
                refuseChoice(missing);
            continue;
        }
        startProbe(candidate, true);
        return;
    }
    m_detecting = false;
    if (m_mode == Mode::Chosen && !m_candidates.empty())
        emit message(TextRecipe("RobotLink", QT_TRANSLATE_NOOP("RobotLink", "Nie znaleziono kelMARA na %1"),
            { m_candidates.front()->path }));
    else
        emit message(TextRecipe("RobotLink", NotFoundSource));
    watchPorts();
    lookAgain();
    updateState();
}

void RobotLink::startProbe(Candidate& candidate, bool detection)
{
    QString path = candidate.path;
    if (!QFileInfo::exists(path) && !candidate.serialNumber.isEmpty()) {
        // The same device back under another name.
        if (const QString device = DeviceWithSerialNumber(candidate.serialNumber); !device.isEmpty())
            path = device;
    }
    candidate.inDetection = detection;
    candidate.probe = std::make_unique<PortProbe>(path, CommPortDriver::InputTimeout);
    PortProbe* probe = candidate.probe.get();
    connect(probe, &PortProbe::finished, this, [this, &candidate] { probeFinished(candidate); });
    connect(probe, &PortProbe::quiet, this, [this, &candidate] { probeQuiet(candidate); });
    probe->start();
}

void RobotLink::dropProbe(Candidate& candidate)
{
    PortProbe* probe = candidate.probe.release();
    if (!probe)
        return;
    disconnect(probe, nullptr, this, nullptr);
    // Closed now, not when the event loop gets to it: the device is free for
    // others the moment we let it go. The object goes later (its own signal
    // may be running), or with us.
    probe->abandon();
    probe->setParent(this);
    probe->deleteLater();
}

void RobotLink::probeFinished(Candidate& candidate)
{
    PortProbe& probe = *candidate.probe;
    const bool detection = candidate.inDetection;
    if (probe.result() != PortProbe::Result::Waiting)
        settleChoice(candidate, probe);
    switch (probe.result()) {
    case PortProbe::Result::Waiting:
        return;
    case PortProbe::Result::Greeted:
        report(candidate, [] { return tr("robot odpowiedział „A”"); });
        robotFound(candidate);
        return;
    case PortProbe::Result::NotOpened: {
        const SerialPortHandle::Outcome outcome = probe.outcome();
        report(candidate, [outcome] { return whyClosed(outcome); });
        candidate.held = outcome.kind == SerialPortHandle::Outcome::Held;
        candidate.holder = outcome.holder;
        candidate.lock = PortLock().lockFilePath(RealDeviceName(probe.devicePath()));
        switch (outcome.kind) {
        case SerialPortHandle::Outcome::Held:
            // Tried again when its lock goes (watchPorts() also finds one that
            // went since the probe read it) or its holder ends; a holder that
            // left no lock (only the kernel's exclusive flag) tells nobody,
            // so that port is tried now and then.
            if (outcome.holder > 0 || QFileInfo::exists(candidate.lock))
                candidate.awaitChange = true;
            else
                candidate.notBefore = Clock::now() + HeldRetry;
            break;
        case SerialPortHandle::Outcome::NoPermission:
            // Until its permissions change (joining dialout, a udev rule).
            candidate.awaitChange = true;
            break;
        case SerialPortHandle::Outcome::Exclusive:
            // Nobody tells when the flag goes (a simulator clears it once
            // the killed program's side has gone): tried now and then.
            candidate.held = false;
            candidate.notBefore = Clock::now() + HeldRetry;
            break;
        case SerialPortHandle::Outcome::NotSerial:
        case SerialPortHandle::Outcome::Console:
        case SerialPortHandle::Outcome::ControllingTerminal:
        case SerialPortHandle::Outcome::UntrustedLink:
            // Not again until it goes away and something else comes there.
            candidate.rejected = true;
            break;
        default:
            candidate.backOff();
            break;
        }
        break;
    }
    case PortProbe::Result::OtherByte:
        report(candidate, [byte = static_cast<unsigned char>(probe.firstByte())] {
            return tr("odpowiedź 0x%1 zamiast „A”")
                .arg(QString::number(byte, 16).toUpper().rightJustified(2, QLatin1Char('0')));
        });
        candidate.rejected = true;
        break;
    case PortProbe::Result::Gone:
        report(candidate,
            [ended = candidate.wentAway()] { return ended ? tr(PseudoTerminalEnded) : tr("urządzenie zniknęło"); });
        candidate.backOff();
        break;
    }
    dropProbe(candidate);
    if (detection) {
        nextInDetection();
        return;
    }
    watchPorts();
    lookAgain();
}

void RobotLink::settleChoice(const Candidate& candidate, const PortProbe& probe)
{
    if (!m_choiceOnTrial || candidate.kind != Candidate::Kind::Chosen || m_mode != Mode::Chosen)
        return;
    m_choiceOnTrial = false;
    using Outcome = SerialPortHandle::Outcome;
    const Outcome& outcome = probe.outcome();
    // A port another program holds is a port all the same: it is waited for.
    const bool refused = probe.result() == PortProbe::Result::NotOpened && outcome.kind != Outcome::Held
        && outcome.kind != Outcome::Exclusive;
    if (refused) {
        refuseChoice(whyClosed(outcome));
        return;
    }
    m_remembered.remember(m_chosenPath, m_chosenSerial);
    emit choiceAccepted(m_chosenPath);
}

void RobotLink::refuseChoice(const QString& reason)
{
    m_choiceOnTrial = false;
    const QString path = std::exchange(m_chosenPath, m_acceptedChoice.first);
    m_chosenSerial = m_acceptedChoice.second;
    emit choiceRefused(path, reason);
    // The link goes back to what it did before the choice, once the look at
    // the refused port has finished; unless another choice came meanwhile.
    QTimer::singleShot(0, this, [this, before = m_modeBeforeTrial, choice = m_choices] {
        if (choice != m_choices || m_mode != Mode::Chosen)
            return;
        ErrorSink::guard([&] {
            if (before == Mode::Off) {
                ClosePort();
                return;
            }
            setMode(before);
            startDetection();
        });
    });
}

void RobotLink::probeQuiet(Candidate& candidate)
{
    if (candidate.probe)
        settleChoice(candidate, *candidate.probe);
    const auto silent = [] { return tr("brak „A” w ciągu %1 ms").arg(CommPortDriver::InputTimeout.count()); };
    const bool detection = std::exchange(candidate.inDetection, false);
    if (candidate.listenOn) {
        // The chosen port, or the robot's own come back: it may be switched
        // on later, so the port stays open and its first "A" is awaited.
        report(candidate, [silent] { return tr("%1; port otwarty, czeka na „A”").arg(silent()); });
    } else {
        report(candidate, silent);
        // Not the robot, or not now: let go until the device goes and comes back.
        candidate.rejected = true;
        dropProbe(candidate);
    }
    if (detection)
        nextInDetection();
    else
        updateState();
}

void RobotLink::robotFound(Candidate& candidate)
{
    SerialPortHandle port = candidate.probe->takePort();
    dropProbe(candidate);
    // Whatever else was being looked at is let go: there is one robot.
    for (auto& other : m_candidates) {
        if (other.get() != &candidate)
            dropProbe(*other);
        other->gone = false;
    }
    candidate.robotSeen = true;
    candidate.listenOn = true;
    candidate.rejected = false;
    candidate.held = false;
    candidate.retryAfter = FirstRetry;
    if (candidate.serialNumber.isEmpty() && port.canonicalPath().startsWith(QStringLiteral("/dev/tty"))) {
        for (const SerialPortInfo& info : AvailableSerialPorts()) {
            if (info.device == port.canonicalPath())
                candidate.serialNumber = info.serialNumber;
        }
    }
    m_inUse = &candidate;
    m_detecting = false;
    CommPortDriver1.adopt(std::move(port), candidate.portNumber());
    m_rate = 0;
    m_rateClock.start();
    m_sinceCounted.start();
    emit message(foundText(candidate));
    m_robotKey = candidate.serialNumber.isEmpty() ? QStringLiteral("port:") + candidate.path
                                                  : QStringLiteral("usb:") + candidate.serialNumber;
    emit robotConnected(m_robotKey);
    watchPorts();
    updateState();
}

void RobotLink::robotGone()
{
    if (CommPortDriver1.Connected() || !m_inUse)
        return;
    Candidate& candidate = *std::exchange(m_inUse, nullptr);
    if (!m_robotKey.isEmpty())
        emit robotLeft(std::exchange(m_robotKey, QString()));
    m_rateClock.stop();
    m_rate = 0;
    emit rateChanged(m_rate);
    candidate.gone = true;
    candidate.backOff();
    report(candidate, [ended = candidate.wentAway()] {
        return ended ? tr(PseudoTerminalEnded) : tr("urządzenie odłączone; czeka na jego powrót");
    });
    emit message(
        TextRecipe("RobotLink", QT_TRANSLATE_NOOP("RobotLink", "kelMAR odłączony (%1)"), { candidate.label() }));
    watchPorts();
    lookAgain();
}

TextRecipe RobotLink::foundText(const Candidate& candidate) const
{
    switch (candidate.kind) {
    case Candidate::Kind::Com1:
        return { "RobotLink", FoundOnCom1Source };
    case Candidate::Kind::Com2:
        return { "RobotLink", FoundOnCom2Source };
    case Candidate::Kind::Chosen:
        break;
    }
    return { "RobotLink", QT_TRANSLATE_NOOP("RobotLink", "Znaleziono kelMAR na %1"), { candidate.path } };
}

void RobotLink::lookAgain()
{
    if (m_mode == Mode::Off || m_detecting || CommPortDriver1.Connected()) {
        updateState();
        return;
    }
    const auto now = Clock::now();
    std::optional<Clock::time_point> nextLook;
    for (auto& owned : m_candidates) {
        Candidate& candidate = *owned;
        if (candidate.probe || candidate.ended)
            continue;
        const bool present = QFileInfo::exists(candidate.path)
            || (!candidate.serialNumber.isEmpty() && !DeviceWithSerialNumber(candidate.serialNumber).isEmpty());
        if (!present) {
            // Gone: whatever it appears as next is looked at afresh.
            candidate.rejected = false;
            candidate.held = false;
            candidate.awaitChange = false;
            if (candidate.wentAway())
                report(candidate, [] { return tr(PseudoTerminalEnded); });
            continue;
        }
        if (candidate.anotherTerminal()) {
            report(candidate, [] { return tr(PseudoTerminalEnded); });
            continue;
        }
        if (candidate.staleLink()) {
            report(candidate, [] { return tr(StaleLink); });
            continue;
        }
        if (candidate.rejected || candidate.awaitChange)
            continue;
        if (now < candidate.notBefore) {
            nextLook = nextLook ? std::min(*nextLook, candidate.notBefore) : candidate.notBefore;
            continue;
        }
        startProbe(candidate, false);
    }
    if (nextLook)
        m_retry.start(std::chrono::ceil<std::chrono::milliseconds>(*nextLook - now));
    updateState();
}

void RobotLink::retryHeld()
{
    for (auto& candidate : m_candidates) {
        if (candidate->held) {
            candidate->notBefore = {};
            candidate->awaitChange = false;
        }
    }
    lookAgain();
}

void RobotLink::watchPorts()
{
    QStringList paths;
    std::map<QString, pid_t> locks;
    if (m_mode != Mode::Off) {
        for (const auto& candidate : m_candidates) {
            if (!candidate->ended)
                paths.append(candidate->path);
            if (candidate->held)
                locks[candidate->lock] = candidate->holder;
        }
        // A device known by its serial number may come back under another
        // name: its folder, where devices come and go, is watched too.
        const bool bySerialNumber = std::any_of(
            m_candidates.begin(), m_candidates.end(), [](const auto& c) { return !c->serialNumber.isEmpty(); });
        if (bySerialNumber)
            paths.append(QStringLiteral("/dev/tty"));
    }
    m_watcher.setPaths(paths);
    m_watcher.setLocks(locks);
    // A lock that went between the probe that read it and the watch now on
    // it is never reported gone: its port is looked at again at once (every
    // caller with ports to look at looks again next).
    for (auto& candidate : m_candidates) {
        if (candidate->held && candidate->awaitChange && !QFileInfo::exists(candidate->lock)) {
            candidate->awaitChange = false;
            candidate->notBefore = {};
        }
    }
}

QString RobotLink::portInUse() const
{
    if (CommPortDriver1.Connected())
        return RealDeviceName(CommPortDriver1.devicePath());
    for (const auto& candidate : m_candidates) {
        if (candidate->probe && candidate->probe->isOpen())
            return RealDeviceName(candidate->probe->devicePath());
    }
    return {};
}

void RobotLink::updateState()
{
    State state = State::NoPort;
    if (m_detecting)
        state = State::Searching;
    else if (CommPortDriver1.Connected())
        state = m_rate > 0 ? State::Polling : State::Silent;
    else if (std::any_of(m_candidates.begin(), m_candidates.end(),
                 [](const auto& c) { return c->probe && c->probe->isOpen(); }))
        state = State::Silent;
    else if (std::any_of(m_candidates.begin(), m_candidates.end(), [](const auto& c) { return c->gone; }))
        state = State::Unplugged;
    const QString text = stateText(state);
    if (state == m_state && text == m_stateText)
        return;
    m_state = state;
    m_stateText = text;
    emit stateChanged(state);
}

QString RobotLink::stateText() const
{
    return m_stateText;
}

QString RobotLink::stateText(State state) const
{
    QStringList ports;
    for (const auto& candidate : m_candidates) {
        const bool shown = state == State::Unplugged ? candidate->gone
            : CommPortDriver1.Connected()            ? candidate.get() == m_inUse
                                                     : candidate->probe && candidate->probe->isOpen();
        if (shown)
            ports.append(candidate->label());
    }
    const QString where = ports.join(QStringLiteral(", "));
    switch (state) {
    case State::NoPort:
        return tr("brak portu");
    case State::Searching:
        return tr("szukam robota…");
    case State::Silent:
        return TextRecipe("RobotLink", QT_TRANSLATE_NOOP("RobotLink", "%1: robot milczy"), { where }).text();
    case State::Polling:
        return TextRecipe("RobotLink", QT_TRANSLATE_NOOP("RobotLink", "%1: %2 %3/s"),
            { where, QString::number(m_rate), requests(m_rate) })
            .text();
    case State::Unplugged:
        return TextRecipe("RobotLink", QT_TRANSLATE_NOOP("RobotLink", "%1: odłączony"), { where }).text();
    }
    return {};
}

void RobotLink::retranslate()
{
    // The report in the language now chosen, each line made again.
    bool reportChanged = false;
    for (ReportLine& line : m_report) {
        QString shown = line.found();
        if (shown != line.shown) {
            line.shown = std::move(shown);
            reportChanged = true;
        }
    }
    if (reportChanged)
        tellReport();
    QString text = stateText(m_state);
    if (text == m_stateText)
        return;
    m_stateText = std::move(text);
    emit stateChanged(m_state);
}

void RobotLink::countRequests()
{
    // The port's thread counts on while this thread is held up: a count that
    // comes well over a second late covers that longer time, and the rate is
    // per second of it.
    const int requests = CommPortDriver1.takeRequestCount();
    const qint64 elapsed = m_sinceCounted.restart();
    const int rate
        = elapsed <= 1500 ? requests : static_cast<int>((static_cast<qint64>(requests) * 1000 + elapsed / 2) / elapsed);
    if (rate != m_rate) {
        m_rate = rate;
        emit rateChanged(m_rate);
    }
    updateState();
}

void RobotLink::requestsCame()
{
    // Already answered on the port's thread; here only counted. Back from
    // silence: told at once, the exact rate within a second.
    if (m_rate != 0)
        return;
    const int sinceCounted = CommPortDriver1.requestCount();
    if (sinceCounted == 0)
        return; // counted by the once-a-second count meanwhile
    m_rate = sinceCounted;
    emit rateChanged(m_rate);
    updateState();
}
