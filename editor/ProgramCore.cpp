// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/ProgramCore.h"

#include "editor/RecoveryStore.h"
#include "model/ErrorSink.h"
#include "model/RunError.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>

#include <utility>

ProgramCore::ProgramCore(const QString& stateFolder)
    : lastPoses(stateFolder.isEmpty() ? RecoveryStore::defaultDirectory() : stateFolder)
{
    // What the robot link finds goes to the status bar as it happens.
    QObject::connect(
        &robot, &RobotLink::message, &status, [this](const TextRecipe& text) { status.set(StatusSource::Link, text); });
    QObject::connect(&language, &LanguageWatch::changed, &status, [this] {
        status.retranslate();
        playback.retranslate();
        robot.retranslate();
    });
    // Whenever the end stops clamp a frame, and which channels, until one passes whole.
    composer.onClampedChanged = [this](unsigned channels) {
        if (channels == 0)
            status.clear(StatusSource::EndStops);
        else
            status.set(StatusSource::EndStops,
                FrameComposer::clampText(ServoGuard::channelNames(channels, profile().channelNames())));
    };
    QObject::connect(&robot, &RobotLink::robotConnected, &status, [this](const QString& key) {
        m_keptPose = lastPoses.pose(key);
        m_poseKeeper.start(PoseKeptEveryMs);
        robotFound(key);
    });
    // Where the robot stands when it goes is where it will be found.
    QObject::connect(&robot, &RobotLink::robotLeft, &status, [this](const QString& key) {
        m_poseKeeper.stop();
        if (const std::optional<ServoPositions> pose = composer.carried())
            lastPoses.remember(key, *pose);
    });
    QObject::connect(&m_poseKeeper, &QTimer::timeout, &status, [this] { keepRobotPose(); });
    // The robot's first pose: where it stands is known from now on.
    composer.onFirstFrame = [this] {
        const TextRecipe found = std::exchange(m_foundWithPoseUnknown, TextRecipe());
        if (!found.isEmpty() && status.recipe() == poseUnknownText(found))
            status.set(StatusSource::Link, found);
    };
    composer.onRampChanged = [this](bool ramping) {
        if (ramping)
            status.set(StatusSource::Guard, Rehearsal::rampText(composer.endStops().maxChange));
    };
    // A tick comes from the event loop: an error shows its box.
    QObject::connect(
        &m_parkingClock, &QTimer::timeout, &status, [this] { ErrorSink::guard([this] { parkingTick(); }); });
    // The playback window plays on its own 50 ms timer, which the robot's
    // timing rests on; the transport follows it tick by tick, so the
    // playhead has one writer. Its ticks count from the last set-up.
    QObject::connect(&playback, &PlaybackControl::playingChanged, &transport,
        [this](bool playing) { transport.followOutsideClock(playing, Transport::LifeTick); });
    QObject::connect(
        &playback, &PlaybackControl::ticked, &transport, [this] { transport.present(playback.ticksSinceSetUp()); });
    useProfile(profile(), profilePath());
    QObject::connect(&editor, &SequenceEditor::sequenceSaved, &music, &MusicTrack::saveBeside);
    QObject::connect(&editor, &SequenceEditor::sequenceLoaded, &music, &MusicTrack::openBeside);
    QObject::connect(&editor, &SequenceEditor::startedAnew, &music, &MusicTrack::remove);
    // A song that cannot be heard (no sound output, a player that cannot be
    // made) is said once; the robot's rehearsal goes on without it.
    QObject::connect(&musicPlayback, &MusicPlayback::playerFailed, &status, [this](const QString& reason) {
        status.set(StatusSource::Music,
            TextRecipe("ProgramCore", QT_TRANSLATE_NOOP("ProgramCore", "Muzyka nie gra: %1"), { reason }));
    });
    // Undoing "Nowy" or an open brings the old sequence's song back with it.
    history.followMusic(music);
    QObject::connect(&music, &MusicTrack::changed, &rehearsal, [this] {
        rehearsal.setTickSeconds(music.tickSeconds());
        musicPlayback.setTickSeconds(rehearsal.tickSeconds());
    });
    musicPlayback.setMutedWhenSlow(Config::instance().get(Config::MusicMutedWhenSlow));
    QObject::connect(&Config::instance(), &Config::changed, &musicPlayback, [this](const QString& name) {
        if (name == Config::MusicMutedWhenSlow.name)
            musicPlayback.setMutedWhenSlow(Config::instance().get(Config::MusicMutedWhenSlow));
    });
}

void ProgramCore::keepRobotPose()
{
    const std::optional<ServoPositions> pose = composer.carried();
    if (!pose || pose == m_keptPose || robot.robotKey().isEmpty())
        return;
    m_keptPose = pose;
    lastPoses.remember(robot.robotKey(), *pose);
}

void ProgramCore::robotFound(const QString& key)
{
    // The default profile is the bare board: it gets the frame as it stands.
    if (profile() == RobotProfile())
        return;
    if (const std::optional<ServoPositions> pose = lastPoses.pose(key)) {
        composer.rampFrom(*pose);
    } else if (!composer.carried()) {
        // Where it stands is known once it has had a pose of ours.
        m_foundWithPoseUnknown = status.recipe();
        status.set(StatusSource::Link, poseUnknownText(m_foundWithPoseUnknown));
    }
}

void ProgramCore::useProfile(const RobotProfile& profile, const QString& path)
{
    const ServoLimits limits = profile.limits(Config::instance().get(Config::MaxChange));
    composer.setEndStops(limits);
    rehearsal.setLimits(limits);
    rehearsal.setChannelNames(profile.channelNames());
    profileInUse.set(profile, path);
}

void ProgramCore::useProfileFile(const QString& path)
{
    useProfile(RobotProfile::read(path), path);
}

void ProgramCore::setServoLimits(const ServoLimits& limits, const QString& configFolder)
{
    Config::instance().set(Config::MaxChange, limits.maxChange);
    RobotProfile changed = profile();
    changed.setEndStops(limits);
    if (changed == profile())
        useProfile(profile(), profilePath()); // the largest change alone
    else
        keepProfile(changed, configFolder);
}

void ProgramCore::keepProfile(const RobotProfile& profile, const QString& configFolder, const QString& importedFrom)
{
    // In use at once; the file it came from (if any) stays the one kept
    // until the new one is written.
    useProfile(profile, profilePath());
    QString path = profilePath();
    if (path.isEmpty() || !importedFrom.isEmpty()) {
        const QString folder = RobotProfile::folder(configFolder);
        path = importedFrom.isEmpty() ? RobotProfile::unusedPath(folder)
                                      : RobotProfile::unusedPath(folder, QFileInfo(importedFrom).completeBaseName());
        if (!QDir().mkpath(folder))
            throw InOutError(5);
    }
    profile.write(path);
    useProfile(profile, path);
    Config::instance().set(Config::ProfileFile, path);
}

void ProgramCore::FormCreate()
{
    robot.DetectRobot();
    editor.FormCreate();
}

std::optional<ServoPositions> ProgramCore::parkingPose() const
{
    const QString name = Config::instance().get(Config::ParkingPose);
    if (name.isEmpty())
        return std::nullopt;
    for (const NamedPose& pose : profile().poses) {
        if (pose.name == name)
            return pose.pose;
    }
    return std::nullopt;
}

bool ProgramCore::startParking()
{
    const std::optional<ServoPositions> pose = parkingPose();
    if (!pose || parking() || !robot.CommPortDriver1.Connected() || !composer.carried())
        return false;
    // Nothing else moves the robot now: a rehearsal stops, the playback's poses wait.
    rehearsal.stop();
    m_parkingHold = composer.hold(FrameSource::Parking);
    composer.rampTo(FrameSource::Parking, *pose, editor.ScrollBar11.Position());
    m_arrivedAt = -1;
    m_parkingFor.start();
    return true;
}

void ProgramCore::parkingTick()
{
    // Arrived, the pose goes with a few of the robot's requests before the port closes.
    if (!composer.ramping() && m_arrivedAt < 0)
        m_arrivedAt = m_parkingFor.elapsed();
    const bool parked = m_arrivedAt >= 0 && m_parkingFor.elapsed() - m_arrivedAt >= ParkedAfterMs;
    if (!parked && m_parkingFor.elapsed() < LongestParkingMs && robot.CommPortDriver1.Connected())
        return;
    m_parkingClock.stop();
    m_parkingHold.release();
    robot.disconnectPort();
}

void ProgramCore::disconnectRobot()
{
    if (parking())
        return;
    if (!startParking()) {
        robot.disconnectPort();
        return;
    }
    m_parkingClock.start(PlaybackEngine::TickMs);
}

void ProgramCore::FormClose()
{
    if (startParking()) {
        // The program ends after this: the robot is led there now, the
        // events (the ramp's ticks, the robot's requests) going on meanwhile.
        while (parking()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, PlaybackEngine::TickMs);
            parkingTick();
        }
    }
    robot.ClosePort();
}

void ProgramCore::closeAtOnce()
{
    m_parkingClock.stop();
    robot.ClosePort();
    m_parkingHold.release();
}
