// SPDX-License-Identifier: GPL-3.0-or-later
// Robot profiles read from real files: what is taken, what is refused with
// the key at fault named, and the profile in use staying when one is refused.
#include "editor/RobotProfile.h"
#include "editor/ProgramCore.h"
#include "model/RunError.h"
#include "support/FileContents.h"
#include "support/OtherUser.h"
#include "support/PlantedFifo.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

namespace {

// Runs robot profile texts, most of them through files in temporary folders, and checks what comes
// out: a profile, or a RunError whose words are compared. A table of texts drives one
// parameterised test; each row gets its own folder and either must be read without an exception or
// must fail with the exact message. Further tests take this full text through parse, write and
// read again, work out joint angles from positions, and try paths that lead to no readable
// profile. The last one loads a good and then a bad file into ProgramCore to see that its state
// holds.
const char* const Full = "name=Bolek\n"
                         "[A]\nname=lewe ramię\nmin=40\nmax=470\ncentre=250\nreversed=false\nmirror=B\n"
                         "[B]\nname=prawe ramię\nmin=41\nmax=471\ncentre=251\nreversed=true\nmirror=A\n"
                         "[H]\nmin=0\nmax=511\ncentre=0\n"
                         "[groups]\nramiona=AB\nnogi=C,D\n"
                         "[poses]\nbaczność=256,256,256,256,256,256,256,256\n";

// A row of the table. Its members point to string literals, so the copies the test framework makes
// stay valid for the whole run.
struct FileCase {
    // Becomes the end of the test's name, so it must be unique in the table and made of ASCII
    // letters, digits and underscores only.
    const char* name;
    // Turned into a QByteArray up to the terminating zero, so a row cannot hold a zero byte.
    const char* text;
    // Empty: taken. Otherwise what the refusal says after the file's name.
    const char* refusal;
};

// Every refusal names the section and key at fault, so the user can mend the file.
const FileCase FileCases[] = {
    { "Empty", "", "" },
    { "Full", Full, "" },
    { "ChannelsLowerCaseLetters", "[C]\nmirror=d\n[D]\nmirror=c\n[groups]\nprzód=abc\n", "" },
    { "MinAboveMax", "[A]\nmin=300\nmax=200\ncentre=250\n", "[A] min: 300 większe niż max 200" },
    { "MinBelowRange", "[C]\nmin=-1\n", "[C] min: -1 poza zakresem 0…511" },
    { "MaxAboveRange", "[D]\nmax=512\n", "[D] max: 512 poza zakresem 0…511" },
    { "CentreOutsideEndStops", "[E]\nmin=100\nmax=200\ncentre=50\n", "[E] centre: 50 poza zakresem min…max (100…200)" },
    { "NotANumber", "[A]\nmax=dużo\n", "[A] max: „dużo” nie jest liczbą całkowitą" },
    { "ReversedNeitherWay", "[A]\nreversed=może\n", "[A] reversed: „może” nie jest true ani false" },
    { "MirrorNotMutual", "[A]\nmirror=B\n[B]\nmirror=C\n[C]\nmirror=B\n",
        "[A] mirror: B, a [B] mirror nie wskazuje A (lustro musi być wzajemne)" },
    { "MirrorOneWay", "[A]\nmirror=B\n", "[A] mirror: B, a [B] mirror nie wskazuje A (lustro musi być wzajemne)" },
    { "MirrorOfItself", "[F]\nmirror=F\n", "[F] mirror: kanał nie jest lustrem samego siebie" },
    { "MirrorUnknownLetter", "[A]\nmirror=X\n", "[A] mirror: nieznany kanał „X”" },
    { "GroupUnknownLetter", "[groups]\nnogi=CDZ\n", "[groups] nogi: nieznany kanał „Z”" },
    { "GroupWithoutChannels", "[groups]\nnic=\n", "[groups] nic: brak kanałów A…H" },
    { "PoseTooShort", "[poses]\nstój=1,2,3\n", "[poses] stój: 3 pozycji zamiast 8" },
    { "PoseOutOfRange", "[poses]\nstój=1,2,3,4,5,6,7,600\n", "[poses] stój: 600 poza zakresem 0…511" },
    { "UnknownChannel", "[I]\nmin=0\n", "[I]: nieznana sekcja" },
    { "UnknownKey", "[A]\nspeed=3\n", "[A] speed: nieznany klucz" },
    { "UnknownTopKey", "colour=red\n", "colour: nieznany klucz" },
    { "GroupNameWithASlash", "[groups]\nnogi/przód=AB\n", "[groups] nogi: nieznany klucz" },
    { "Picture", "[picture]\ntemplate=arm\n[A]\njoint=shoulder\nangleMin=-45\nangleMax=135\n[B]\njoint=gripper\n", "" },
    { "PictureUnknownTemplate", "[picture]\ntemplate=snake\n",
        "[picture] template: „snake” nie jest biped, quadruped ani arm" },
    { "PictureUnknownKey", "[picture]\nkind=arm\n", "[picture] kind: nieznany klucz" },
    { "JointWithoutTemplate", "[A]\njoint=elbow\n", "[A] joint: „elbow” bez szablonu ([picture] template)" },
    { "JointNotOfTheTemplate", "[picture]\ntemplate=arm\n[C]\njoint=leftKnee\n",
        "[C] joint: „leftKnee” nie jest stawem szablonu arm" },
    { "JointOfTwoChannels", "[picture]\ntemplate=biped\n[A]\njoint=leftKnee\n[D]\njoint=leftKnee\n",
        "[D] joint: leftKnee ma już kanał A" },
    { "AngleNotANumber", "[A]\nangleMin=prosto\n", "[A] angleMin: „prosto” nie jest liczbą całkowitą" },
    { "AngleBeyondAFullTurn", "[B]\nangleMax=361\n", "[B] angleMax: 361 poza zakresem -360…360" },
};

class ProfileFiles : public ::testing::TestWithParam<FileCase> {
protected:
    QString put(const QByteArray& bytes)
    {
        // The name is part of the expected message, "Profil robota „robot.ini” odrzucony: ", so
        // the two must change together.
        const QString path = m_folder.filePath(QStringLiteral("robot.ini"));
        writeAll(path, bytes);
        return path;
    }
    // The fixture is built anew for each row, so no row sees another's file; the folder goes when
    // the row is done.
    QTemporaryDir m_folder;
};

TEST_P(ProfileFiles, AreTakenOrRefusedWithTheKeyNamed)
{
    const FileCase& c = GetParam();
    const QString path = put(c.text);
    if (std::string(c.refusal).empty()) {
        EXPECT_NO_THROW(RobotProfile::read(path));
        return;
    }
    // EXPECT_THROW would check only the type; catching by hand lets the text be compared as well.
    // Getting past read() without an exception is a failure of its own.
    try {
        RobotProfile::read(path);
        ADD_FAILURE() << "taken: " << c.text;
    } catch (const RunError& refusal) {
        // The whole text is compared, so rewording a refusal means changing its row. A message
        // tells one fault: in MinAboveMax the centre 250 is also below min 300, yet only min is
        // named.
        EXPECT_EQ(std::string(refusal.what()), std::string("Profil robota „robot.ini” odrzucony: ") + c.refusal);
    }
}

INSTANTIATE_TEST_SUITE_P(RobotProfile, ProfileFiles, ::testing::ValuesIn(FileCases),
    [](const ::testing::TestParamInfo<FileCase>& info) { return std::string(info.param.name); });

TEST(RobotProfile, AFileIsReadWholeAndWrittenBackAsItWas)
{
    const RobotProfile profile = RobotProfile::parse(Full, QStringLiteral("robot.ini"));
    EXPECT_EQ(profile.robotName, QStringLiteral("Bolek"));
    // The mirror is held as a channel index, not a letter: A's "mirror=B" becomes 1 and B's
    // "mirror=A" becomes 0.
    EXPECT_EQ(profile.channels[0], (ChannelProfile { QStringLiteral("lewe ramię"), 40, 470, 250, false, 1 }));
    EXPECT_EQ(profile.channels[1], (ChannelProfile { QStringLiteral("prawe ramię"), 41, 471, 251, true, 0 }));
    EXPECT_EQ(profile.channels[2], ChannelProfile {}) << "a channel left out keeps the defaults";
    EXPECT_EQ(profile.channels[7].centre, 0);
    ASSERT_EQ(profile.groups.size(), 2);
    // Channels are bits, A being bit 0: "C,D" gives bits 2 and 3, 0b1100, and "AB" gives 0b11. The
    // groups are expected sorted by name, though the text has ramiona before nogi.
    EXPECT_EQ(profile.groups,
        (QList<ChannelGroup> { { QStringLiteral("nogi"), 0b1100 }, { QStringLiteral("ramiona"), 0b11 } }));
    // Has to stop the test on a wrong size, since poses[0] of an empty list is out of bounds.
    ASSERT_EQ(profile.poses.size(), 1);
    EXPECT_EQ(profile.poses[0].name, QStringLiteral("baczność"));
    EXPECT_EQ(profile.poses[0].pose[7], 256);

    const QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("kopia.ini"));
    profile.write(path);
    EXPECT_EQ(RobotProfile::read(path), profile);
    // Reading back would also succeed if the writer escaped the Polish letters and the reader
    // undid it, so the bytes themselves are checked too.
    const QByteArray written = readAll(path);
    EXPECT_TRUE(written.contains("[A]\ncentre=250\nmax=470\nmin=40\nmirror=B\nname=lewe ramię\nreversed=false\n"))
        << written.toStdString();
    // Without a picture the file has the keys it had before pictures.
    EXPECT_FALSE(written.contains("picture")) << written.toStdString();
    EXPECT_FALSE(written.contains("joint")) << written.toStdString();
    EXPECT_FALSE(written.contains("angle")) << written.toStdString();

    // The guard keeps to the end stops; the default profile is the whole range.
    const ServoLimits limits = profile.limits(20);
    EXPECT_EQ(limits.minimum[0], 40);
    EXPECT_EQ(limits.maximum[1], 471);
    EXPECT_EQ(limits.maxChange, 20);
    // Holds only while 32 is the largest change that a default ServoLimits has.
    EXPECT_EQ(RobotProfile().limits(32), ServoLimits {});
}

// The picture's template and joints come back as written, and a channel's
// end stops mean its two angles, the positions between them in proportion.
TEST(RobotProfile, APictureIsWrittenBackAndItsAnglesFollowThePositions)
{
    RobotProfile profile;
    profile.picture = PictureTemplate::Quadruped;
    // Filled by position, so the order of ChannelProfile's fields matters: 100 and 400 are the end
    // stops, -1 stands for no mirror, and 30 and -60 are the angles at the lower and upper stop.
    profile.channels[2]
        = { QStringLiteral("przednia lewa"), 100, 400, 250, true, -1, QStringLiteral("frontLeftKnee"), 30, -60 };
    profile.channels[5].joint = QStringLiteral("rearRightHip");
    const RobotProfile back = RobotProfile::parse(profile.text(), QStringLiteral("robot.ini"));
    EXPECT_EQ(back, profile);
    EXPECT_TRUE(profile.text().contains("[picture]\ntemplate=quadruped\n")) << profile.text().toStdString();

    const ChannelProfile& knee = profile.channels[2];
    // 300 positions span -90 degrees, so each one is -0.3: position 250 gives 30 - 150 * 0.3 =
    // -15, and position 0 gives 30 + 100 * 0.3 = 60. The channel's reversed flag does not swap the
    // angles.
    EXPECT_DOUBLE_EQ(knee.angleAt(100), 30);
    EXPECT_DOUBLE_EQ(knee.angleAt(400), -60);
    EXPECT_DOUBLE_EQ(knee.angleAt(250), -15);
    EXPECT_DOUBLE_EQ(knee.angleAt(0), 60) << "a position beyond the end stops goes on in proportion";
    ChannelProfile fixed;
    // With a span of zero the proportion would divide by zero; angleMin is expected whatever the
    // position.
    fixed.minimum = fixed.maximum = 300;
    fixed.angleMin = 10;
    EXPECT_DOUBLE_EQ(fixed.angleAt(511), 10) << "end stops together: the one angle";
}

// Only a regular file of ours is read, and only so much of it: a FIFO would
// hang the start, a huge file would be read whole on the window's thread.
TEST(RobotProfile, WhatIsNoProfileFileIsNotRead)
{
    const QTemporaryDir folder;
    // Turns the outcome into text, so "taken" shows up in a failed comparison. An exception other
    // than RunError passes through and fails the test.
    const auto refusal = [](const QString& path) {
        try {
            RobotProfile::read(path);
        } catch (const RunError& failure) {
            return std::string(failure.what());
        }
        return std::string("taken");
    };
    const QString fifoPath = folder.filePath(QStringLiteral("fifo.ini"));
    const PlantedFifo fifo(fifoPath);
    // Without the FIFO the next check would prove nothing, as a path with no file gets the same
    // "nie wczytany" beginning.
    ASSERT_TRUE(fifo.created());
    // rfind(text, 0) == 0 means "starts with"; the reason after the colon is left open. "nie
    // wczytany" is said of a file that was not read, "odrzucony" of one whose contents were
    // refused.
    EXPECT_EQ(refusal(fifoPath).rfind("Profil robota „fifo.ini” nie wczytany: ", 0), 0u) << refusal(fifoPath);
    EXPECT_FALSE(fifo.readerWasStuck());

    const QString longPath = folder.filePath(QStringLiteral("long.ini"));
    // Three bytes over MaxFileSize and all one INI comment, so nothing but the length is at fault.
    writeAll(longPath, QByteArray("; ") + QByteArray(RobotProfile::MaxFileSize, 'x') + "\n");
    EXPECT_EQ(refusal(longPath).rfind("Profil robota „long.ini” nie wczytany: ", 0), 0u) << refusal(longPath);

    // The shorter beginning is enough here because the folder's own name is random.
    EXPECT_EQ(refusal(folder.path()).rfind("Profil robota", 0), 0u);
    EXPECT_EQ(
        refusal(folder.filePath(QStringLiteral("none.ini"))).rfind("Profil robota „none.ini” nie wczytany: ", 0), 0u);

    if (canRunAsOtherUser()) {
        // A link that another user planted in a shared folder is not followed.
        const QTemporaryDir owner;
        const QString shared = owner.filePath(QStringLiteral("shared"));
        ASSERT_TRUE(QDir().mkdir(shared));
        // World-writable with the sticky bit, as /tmp is, so that the other user can create a link
        // in it.
        ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
        // QTemporaryDir makes its folder for the owner alone; the other user needs to pass through
        // it to reach the shared one.
        ASSERT_EQ(::chmod(QFile::encodeName(owner.path()).constData(), 0755), 0);
        // The link's target is a valid profile, so following the link would give "taken".
        const QString good = folder.filePath(QStringLiteral("good.ini"));
        writeAll(good, Full);
        const QString planted = shared + QStringLiteral("/planted.ini");
        // An empty string means the link was made. Anything else must end the test, because a link
        // that is not there would be refused with the same beginning.
        ASSERT_EQ(plantLinkAsOtherUser(good.toStdString(), planted.toStdString()), "");
        EXPECT_EQ(refusal(planted).rfind("Profil robota „planted.ini” nie wczytany: ", 0), 0u) << refusal(planted);
    }
}

// A profile refused leaves the one in use, and the guard's limits with it.
TEST(RobotProfile, TheProfileInUseStaysWhenAnotherIsRefused)
{
    const QTemporaryDir folder;
    const QString good = folder.filePath(QStringLiteral("good.ini"));
    const QString bad = folder.filePath(QStringLiteral("bad.ini"));
    writeAll(good, Full);
    writeAll(bad, "[A]\nmin=300\nmax=200\n");
    ProgramCore core;
    EXPECT_EQ(core.rehearsal.limits(), ServoLimits {});
    core.useProfileFile(good);
    // A copy, so the comparison after the refusal is with the limits as they were then. The check
    // of 40 shows that the good file had really replaced the defaults.
    const ServoLimits inUse = core.rehearsal.limits();
    EXPECT_EQ(inUse.minimum[0], 40);
    EXPECT_THROW(core.useProfileFile(bad), RunError);
    EXPECT_EQ(core.profilePath(), good);
    EXPECT_EQ(core.profile().robotName, QStringLiteral("Bolek"));
    EXPECT_EQ(core.rehearsal.limits(), inUse);
}

} // namespace
