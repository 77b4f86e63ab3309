// SPDX-License-Identifier: GPL-3.0-or-later
// The robot's wait for its reply while the sequence view's pose picture
// follows a rehearsal at 100 % (a tick every 50 ms, each a pose sent and
// the picture told), beside a quiet spell and beside the same rehearsal
// with the picture folded away, in turns of two seconds each so that the
// machine's other load falls on all three alike. The robot (the simulator
// on a pseudo-terminal) asks all the time. Then what one drawing of the
// picture costs, each template and the dials, beside filling the same
// widget with its background alone.
//   bench_pose_picture [rounds (default 5)]
#include "BenchMeasures.h"
#include "BenchSupport.h"
#include "editor/Rehearsal.h"
#include "model/SequenceFile.h"
#include "ui/sequenceview/ChartLayer.h"
#include "ui/sequenceview/PosePicture.h"
#include "ui/sequenceview/SequenceView.h"

#include <QFile>
#include <QPainter>
#include <QSplitter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using Clock = PollingRobot::Clock;

// The background alone, as the picture fills it before its lines.
class BlankPanel : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), ChartLayer::BackgroundColour); }
};

RobotProfile profileOf(PictureTemplate shape)
{
    RobotProfile profile;
    profile.picture = shape;
    const QStringList& joints = PictureTemplates::joints(shape);
    for (int k = 0; k < ServoCount && k < joints.size(); ++k)
        profile.channels[static_cast<std::size_t>(k)].joint = joints[k];
    return profile;
}

double medianOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return percentile(values, 0.5);
}

} // namespace

int main(int argc, char** argv)
{
    using namespace std::chrono_literals;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Splitters and profiles of its own: the user's stay as they were, and
    // the picture has the room a first start gives it.
    QTemporaryDir settingsHome;
    setenv("XDG_CONFIG_HOME", QFile::encodeName(settingsHome.path()).constData(), 1);
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    ProgramWithRobot program;
    ProgramCore& core = program.core;
    core.useProfile(profileOf(PictureTemplate::Biped), {});
    SequenceView& view = program.windows->sequenceView;
    view.resize(1000, 700);
    view.show();
    QTemporaryDir dir;
    const QString full = dir.filePath(QStringLiteral("pelna.seq"));
    SequenceFile::save(full, fullWaveTable());
    core.history.load(full);
    runLoopFor(500ms);
    PosePicture& picture = *view.posePicture;
    const QList<int> shown = view.poseSplitter->sizes();
    const QList<int> folded { shown.value(0) + shown.value(1), 0 };

    PollingRobot robotSide(program.robot);
    std::vector<PollingRobot::Span> quiet, withPicture, withoutPicture;
    int paintsFollowing = 0;
    int ticks = 0;
    const auto rehearse = [&](std::vector<PollingRobot::Span>& spans, bool pictureShown) {
        view.poseSplitter->setSizes(pictureShown ? shown : folded);
        runLoopFor(200ms);
        const int paintsBefore = picture.paints();
        const int ticksBefore = static_cast<int>(*core.rehearsal.playhead());
        const auto from = Clock::now();
        runLoopFor(2s);
        spans.push_back({ from, Clock::now() });
        if (pictureShown)
            paintsFollowing += picture.paints() - paintsBefore;
        ticks += static_cast<int>(*core.rehearsal.playhead()) - ticksBefore;
    };
    for (int round = 0; round < rounds; ++round) {
        core.rehearsal.stop();
        runLoopFor(200ms);
        const auto from = Clock::now();
        runLoopFor(2s);
        quiet.push_back({ from, Clock::now() });
        if (!core.rehearsal.playFrom(0))
            return 1;
        runLoopFor(200ms);
        rehearse(withPicture, true);
        rehearse(withoutPicture, false);
    }
    core.rehearsal.stop();
    view.poseSplitter->setSizes(shown);
    robotSide.stop();

    const std::vector<double> quietWaits = robotSide.waitsWithin(quiet);
    const double quietP99 = percentile(quietWaits, 0.99);
    std::printf("%-44s %10s %9s %9s\n", qPrintable(QStringLiteral("2 s spells, %1 rounds, ms").arg(rounds)),
        "reply p99", "longest", "requests");
    const auto row = [&](const char* name, const std::vector<double>& waits) {
        const double p99 = percentile(waits, 0.99);
        std::printf("%-44s %10.2f %9.2f %9zu   p99 %.2fx quiet\n", name, p99, percentile(waits, 1.0), waits.size(),
            quietP99 > 0 ? p99 / quietP99 : 0.0);
    };
    row("quiet, view open (reference)", quietWaits);
    row("rehearsal 100 %, picture folded (reference)", robotSide.waitsWithin(withoutPicture));
    row("rehearsal 100 %, picture following", robotSide.waitsWithin(withPicture));
    std::printf("the picture drew %d times over %d s of %d rehearsal ticks\n", paintsFollowing, 2 * rounds, ticks / 2);

    // One drawing, 200 times each, at the picture's size in the view.
    const QSize size = picture.size();
    BlankPanel blank;
    blank.resize(size);
    blank.show();
    PosePicture alone;
    alone.setSource([] { return ServoPositions { 100, 200, 300, 400, 500, 50, 150, 250 }; });
    alone.resize(size);
    alone.show();
    runLoopFor(100ms);
    const auto timeRepaints = [](QWidget& widget) {
        std::vector<double> times;
        for (int k = 0; k < 200; ++k)
            times.push_back(millisOf([&] { widget.repaint(); }));
        return medianOf(times);
    };
    std::printf("\none drawing at %dx%d px, median ms\n", size.width(), size.height());
    std::printf("%-44s %8.3f\n", "background alone (reference)", timeRepaints(blank));
    for (const PictureTemplate shape :
        { PictureTemplate::None, PictureTemplate::Biped, PictureTemplate::Quadruped, PictureTemplate::Arm }) {
        alone.setProfile(profileOf(shape));
        std::printf("%-44s %8.3f\n", qPrintable(PictureTemplates::caption(shape)), timeRepaints(alone));
    }
    std::printf("%d replies not 21 bytes\n", robotSide.badReplies());
    return 0;
}
