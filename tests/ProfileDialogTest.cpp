// SPDX-License-Identifier: GPL-3.0-or-later
// "Robot → Profil robota…" offscreen: the profile in use edited, refused
// while it does not hold together, imported and exported.
#include "ui/profile/ProfileDialog.h"
#include "editor/Config.h"
#include "editor/RobotProfile.h"
#include "support/BoxAnswer.h"
#include "support/FileContents.h"
#include "support/ProgramFixture.h"
#include "ui/mainwindow/RobotMenu.h"
#include "ui/mainwindow/robot.h"
#include "ui/sequenceview/SequenceView.h"
#include "ui/sequenceview/StepListModel.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

namespace {

class ProfileDialogTest : public ProgramFixture {
protected:
    ~ProfileDialogTest() override
    {
        QDir(RobotProfile::folder(Config::configFolder())).removeRecursively();
        Config::instance().reset(Config::ProfileFile);
    }

    // Opens the dialog from the menu and lets `fill` act in it as the user.
    bool openAndFill(const std::function<void(ProfileDialog&)>& fill)
    {
        QTimer watch;
        bool answered = false;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<ProfileDialog*>(QApplication::activeModalWidget());
            if (!dialog || answered)
                return;
            answered = true;
            EXPECT_EQ(dialog->windowTitle(), ProfileDialog::Caption);
            fill(*dialog);
        });
        watch.start(10);
        main.Profilrobota1->trigger();
        return answered;
    }

    static void mirror(ProfileDialog& dialog, int channel, int partner)
    {
        QComboBox* box = dialog.mirror[static_cast<std::size_t>(channel)];
        box->setCurrentIndex(box->findData(partner));
    }
};

TEST_F(ProfileDialogTest, TheProfileInUseIsEditedAndKept)
{
    EXPECT_EQ(main.Profilrobota1->text(), QStringLiteral("&Profil robota…"));
    EXPECT_TRUE(main.Robot1->actions().contains(main.Profilrobota1));
    ASSERT_TRUE(openAndFill([](ProfileDialog& dialog) {
        EXPECT_EQ(dialog.profile(), RobotProfile()) << "the default profile comes first";
        dialog.robotName->setText(QStringLiteral("Bolek"));
        dialog.names[0]->setText(QStringLiteral("lewe ramię"));
        dialog.minimum[0]->setValue(40);
        dialog.centre[0]->setValue(200);
        dialog.reversed[1]->setChecked(true);
        mirror(dialog, 2, 1);
        mirror(dialog, 0, 1); // B mirrors A at once, and C lets go of B
        EXPECT_EQ(dialog.mirror[1]->currentData().toInt(), 0);
        EXPECT_EQ(dialog.mirror[2]->currentData().toInt(), -1);
        dialog.addGroup->click();
        dialog.groups->item(0, 0)->setText(QStringLiteral("ramiona"));
        dialog.groups->item(0, 1)->setText(QStringLiteral("ab"));
        dialog.buttons->button(QDialogButtonBox::Ok)->click();
    }));
    const RobotProfile& inUse = core.profile();
    EXPECT_EQ(inUse.robotName, QStringLiteral("Bolek"));
    EXPECT_EQ(inUse.channels[0], (ChannelProfile { QStringLiteral("lewe ramię"), 40, 511, 200, false, 1 }));
    EXPECT_TRUE(inUse.channels[1].reversed);
    EXPECT_EQ(inUse.groups, (QList<ChannelGroup> { { QStringLiteral("ramiona"), 0b11 } }));
    EXPECT_EQ(core.rehearsal.limits().minimum[0], 40);
    // Kept in a file of its own in the profiles' folder, remembered for the next start.
    EXPECT_EQ(core.profilePath(), RobotProfile::folder(Config::configFolder()) + QStringLiteral("/robot.ini"));
    EXPECT_EQ(Config::instance().get(Config::ProfileFile), core.profilePath());
    EXPECT_EQ(RobotProfile::read(core.profilePath()), inUse);

    // Opened again, it shows the profile in use; a change goes to the same file.
    ASSERT_TRUE(openAndFill([&inUse](ProfileDialog& dialog) {
        EXPECT_EQ(dialog.profile(), inUse);
        dialog.maximum[7]->setValue(300);
        dialog.buttons->button(QDialogButtonBox::Ok)->click();
    }));
    EXPECT_EQ(RobotProfile::read(core.profilePath()).channels[7].maximum, 300);
    EXPECT_EQ(core.rehearsal.limits().maximum[7], 300);
}

// What does not hold together is named and not taken: the dialog stays, the profile in use too.
TEST_F(ProfileDialogTest, AProfileThatDoesNotHoldTogetherIsRefused)
{
    bool stayed = false;
    QString said;
    ASSERT_TRUE(openAndFill([&](ProfileDialog& dialog) {
        dialog.minimum[0]->setValue(300); // above the centre
        {
            BoxAnswer answer(QStringLiteral("OK"));
            dialog.buttons->button(QDialogButtonBox::Ok)->click();
            said = answer.text();
        }
        stayed = dialog.isVisible();
        dialog.reject();
    }));
    EXPECT_EQ(said, QStringLiteral("Profil robota odrzucony: [A] centre: 256 poza zakresem min…max (300…511)"));
    EXPECT_TRUE(stayed);
    EXPECT_EQ(core.profile(), RobotProfile());
    EXPECT_TRUE(core.profilePath().isEmpty());
}

TEST_F(ProfileDialogTest, ImportAndExportCopyAProfileFile)
{
    const QTemporaryDir elsewhere;
    const QString given = elsewhere.filePath(QStringLiteral("czworonog.ini"));
    writeAll(given, "name=Reksio\n[C]\nname=przednia lewa\nmin=100\nmax=400\ncentre=250\n");
    const QString refused = elsewhere.filePath(QStringLiteral("zly.ini"));
    writeAll(refused, "[A]\nmin=600\n");
    const QString exported = elsewhere.filePath(QStringLiteral("kopia.ini"));
    QString badImport;
    ASSERT_TRUE(openAndFill([&](ProfileDialog& dialog) {
        QString next = refused;
        dialog.choosePath = [&next](bool) { return next; };
        {
            BoxAnswer answer(QStringLiteral("OK"));
            dialog.importButton->click();
            badImport = answer.text();
        }
        EXPECT_EQ(dialog.profile(), RobotProfile()) << "a refused file leaves the dialog as it was";
        next = given;
        dialog.importButton->click();
        EXPECT_EQ(dialog.robotName->text(), QStringLiteral("Reksio"));
        EXPECT_EQ(dialog.minimum[2]->value(), 100);
        dialog.names[3]->setText(QStringLiteral("przednia prawa"));
        next = exported;
        dialog.exportButton->click();
        dialog.buttons->button(QDialogButtonBox::Ok)->click();
    }));
    EXPECT_EQ(badImport, QStringLiteral("Profil robota „zly.ini” odrzucony: [A] min: 600 poza zakresem 0…511"));
    const RobotProfile written = RobotProfile::read(exported);
    EXPECT_EQ(written.robotName, QStringLiteral("Reksio"));
    EXPECT_EQ(written.channels[3].name, QStringLiteral("przednia prawa"));
    // The imported profile is copied into the profiles' folder under its own name and used.
    EXPECT_EQ(core.profilePath(), RobotProfile::folder(Config::configFolder()) + QStringLiteral("/czworonog.ini"));
    EXPECT_EQ(RobotProfile::read(core.profilePath()), written);
    EXPECT_EQ(core.rehearsal.limits().minimum[2], 100);
    EXPECT_EQ(readAll(given), QByteArray("name=Reksio\n[C]\nname=przednia lewa\nmin=100\nmax=400\ncentre=250\n"));
}

// The picture's template offers its joints to each channel; a joint kept
// where the next template has it, and the angles go into the profile in
// use, which the sequence view's picture draws.
TEST_F(ProfileDialogTest, ThePictureTemplateAndEachChannelsJointAreChosen)
{
    const auto choose = [](QComboBox* box, const QVariant& data) {
        ASSERT_GE(box->findData(data), 0) << data.toString().toStdString();
        box->setCurrentIndex(box->findData(data));
    };
    ASSERT_TRUE(openAndFill([&](ProfileDialog& dialog) {
        EXPECT_FALSE(dialog.joint[0]->isEnabled()) << "no template, no joints";
        EXPECT_FALSE(dialog.angleMin[0]->isEnabled());
        choose(dialog.pictureTemplate, static_cast<int>(PictureTemplate::Biped));
        EXPECT_EQ(dialog.pictureTemplate->currentText(), QStringLiteral("dwunożny z rękami"));
        EXPECT_TRUE(dialog.joint[0]->isEnabled());
        EXPECT_TRUE(dialog.angleMax[7]->isEnabled());
        EXPECT_EQ(dialog.joint[0]->count(), PictureTemplates::joints(PictureTemplate::Biped).size() + 1);
        choose(dialog.joint[0], QStringLiteral("leftElbow"));
        choose(dialog.joint[1], QStringLiteral("rightKnee"));
        dialog.angleMin[0]->setValue(-30);
        dialog.angleMax[0]->setValue(120);
        // Two channels on one joint do not hold together.
        choose(dialog.joint[2], QStringLiteral("leftElbow"));
        {
            BoxAnswer answer(QStringLiteral("OK"));
            dialog.buttons->button(QDialogButtonBox::Ok)->click();
            EXPECT_EQ(answer.text(), QStringLiteral("Profil robota odrzucony: [C] joint: leftElbow ma już kanał A"));
        }
        choose(dialog.joint[2], QString());
        // An arm has no knees: B lets go of its joint.
        choose(dialog.pictureTemplate, static_cast<int>(PictureTemplate::Arm));
        EXPECT_EQ(dialog.joint[1]->currentData().toString(), QString());
        choose(dialog.joint[0], QStringLiteral("elbow"));
        dialog.buttons->button(QDialogButtonBox::Ok)->click();
    }));
    const RobotProfile& inUse = core.profile();
    EXPECT_EQ(inUse.picture, PictureTemplate::Arm);
    EXPECT_EQ(inUse.channels[0].joint, QStringLiteral("elbow"));
    EXPECT_EQ(inUse.channels[0].angleMin, -30);
    EXPECT_EQ(inUse.channels[0].angleMax, 120);
    EXPECT_TRUE(inUse.channels[1].joint.isEmpty());
    EXPECT_EQ(RobotProfile::read(core.profilePath()), inUse);
    ASSERT_TRUE(openAndFill([&inUse](ProfileDialog& dialog) {
        EXPECT_EQ(dialog.profile(), inUse) << "shown again as kept";
        dialog.reject();
    }));
}

// Only a channel with a name is headed by it; the others keep their letter,
// and the headings follow the profile in use.
TEST_F(ProfileDialogTest, TheStepListHeadsTheChannelsByTheirNames)
{
    RobotProfile named;
    named.channels[0].name = QStringLiteral("lewe ramię");
    core.useProfile(named, {}); // before the view is first built, as at start
    openSequenceView();
    const StepListModel& steps = *windows.sequenceView.steps;
    const auto heading = [&steps](int channel) {
        return steps.headerData(StepListModel::FirstServoColumn + channel, Qt::Horizontal).toString();
    };
    EXPECT_EQ(heading(0), QStringLiteral("A · lewe ramię"));
    EXPECT_EQ(heading(1), QStringLiteral("B"));
    const QSignalSpy redrawn(&steps, &QAbstractItemModel::headerDataChanged);
    core.useProfile({}, {});
    EXPECT_EQ(redrawn.count(), 1);
    EXPECT_EQ(heading(0), QStringLiteral("A"));
    EXPECT_EQ(heading(7), QStringLiteral("H"));
    named.channels[7].name = QStringLiteral("głowa");
    core.useProfile(named, {});
    EXPECT_EQ(heading(7), QStringLiteral("H · głowa"));
}

} // namespace
