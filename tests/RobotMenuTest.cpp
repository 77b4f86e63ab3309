// SPDX-License-Identifier: GPL-3.0-or-later
// The "Robot" menu and the status bar with two robots, one on COM1 and one
// on COM2: the one in use checked, a choice moves to the other, "Rozłącz".
#include "ui/mainwindow/RobotMenu.h"
#include "support/LinkedPort.h"
#include "support/ProgramFixture.h"
#include "support/RobotOnPort.h"
#include "ui/mainwindow/OtherPortDialog.h"
#include "ui/mainwindow/StatusBar.h"
#include "ui/mainwindow/robot.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace std::chrono_literals;

struct TwoRobots {
    TwoRobots() { ports.point(2, second.devicePath()); }
    PortEnvironment ports;
    RobotSimulator second;
    DetectedDevice first { ports, 1, DetectedDevice::Greets };
};

class RobotMenuTest : public TwoRobots, public ProgramFixture {
protected:
    RobotMenuTest()
    {
        // The greeting comes once the program has the port open: the search's
        // end is awaited first, not a moment after the window shows.
        EXPECT_TRUE(QTest::qWaitFor([this] { return !core.robot.detecting(); }, 5000));
        EXPECT_TRUE(first.finish());
    }
    ~RobotMenuTest() override { QSettings(QStringLiteral("Kinetar"), QStringLiteral("Kinetar")).clear(); }

    // Opens the menu as the user does, and returns its port entries.
    QList<QAction*> openMenu()
    {
        main.MainMenu1->setActiveAction(main.Robot1->menuAction());
        EXPECT_TRUE(QTest::qWaitFor([this] { return main.Robot1->isVisible(); }, 2000));
        return main.Robot1->portActions();
    }

    QAction* entryFor(const QList<QAction*>& entries, const QString& device)
    {
        for (QAction* entry : entries) {
            if (entry->data().toString() == device)
                return entry;
        }
        return nullptr;
    }
};

TEST_F(RobotMenuTest, ListsThePortsChecksTheOneInUseAndMovesToTheChosenOne)
{
    EXPECT_EQ(main.StatusBar1->SimpleText(), QStringLiteral("Znaleziono kelMAR na com1"));
    EXPECT_EQ(main.StatusBar1->LinkText(), QStringLiteral("COM1: robot milczy"));
    QStringList menus;
    for (QAction* menu : main.MainMenu1->actions())
        menus.append(menu->text());
    EXPECT_EQ(menus, (QStringList { "&Zbiór", "&Edycja", "&Widok", "&Robot", "&Pomoc" }));

    // The robot asks: the status bar tells it as it happens.
    first.robot->send("R");
    EXPECT_TRUE(QTest::qWaitFor([this] { return main.StatusBar1->LinkText().endsWith(QStringLiteral("/s")); }, 2000))
        << main.StatusBar1->LinkText().toStdString();
    EXPECT_TRUE(main.StatusBar1->LinkText().startsWith(QStringLiteral("COM1: ")));

    QList<QAction*> entries = openMenu();
    QAction* com1 = entryFor(entries, first.robot->devicePath());
    QAction* com2 = entryFor(entries, second.devicePath());
    ASSERT_TRUE(com1 && com2);
    EXPECT_TRUE(com1->text().startsWith(QStringLiteral("COM1: "))) << com1->text().toStdString();
    EXPECT_TRUE(com2->text().startsWith(QStringLiteral("COM2: "))) << com2->text().toStdString();
    EXPECT_TRUE(com1->isChecked());
    EXPECT_FALSE(com2->isChecked());
    EXPECT_TRUE(main.Robot1->Rozcz1->isEnabled());

    // Chosen: the first robot is let go, the second looked at and found.
    com2->trigger();
    main.Robot1->hide();
    EXPECT_TRUE(first.robot->waitForHangUp(5s));
    ASSERT_TRUE(greetWhenOpened(second));
    ASSERT_TRUE(QTest::qWaitFor([this] { return core.robot.CommPortDriver1.Connected(); }, 5000));
    EXPECT_EQ(main.StatusBar1->SimpleText(), QStringLiteral("Znaleziono kelMAR na ") + second.devicePath());
    EXPECT_EQ(
        main.StatusBar1->LinkText(), QFileInfo(second.devicePath()).fileName() + QStringLiteral(": robot milczy"));
    EXPECT_TRUE(main.StatusBar1->toolTip().contains(QStringLiteral("robot odpowiedział „A”")))
        << main.StatusBar1->toolTip().toStdString();
    EXPECT_EQ(core.robot.chosenPort(), second.devicePath());

    entries = openMenu();
    EXPECT_FALSE(entryFor(entries, first.robot->devicePath())->isChecked());
    EXPECT_TRUE(entryFor(entries, second.devicePath())->isChecked());

    // "Rozłącz": the port goes, and the status bar says so.
    main.Robot1->Rozcz1->trigger();
    main.Robot1->hide();
    EXPECT_EQ(main.StatusBar1->LinkText(), QStringLiteral("brak portu"));
    EXPECT_EQ(main.StatusBar1->SimpleText(), QStringLiteral("Port robota zamknięty"));
    EXPECT_TRUE(second.waitForHangUp(5s));
    entries = openMenu();
    EXPECT_FALSE(entryFor(entries, second.devicePath())->isChecked());
    EXPECT_FALSE(main.Robot1->Rozcz1->isEnabled());

    // "Szukaj robota": COM1 again, as at start.
    std::thread greeter([this] { first.robot->announce(5s); });
    main.Robot1->Szukajrobota1->trigger();
    main.Robot1->hide();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !core.robot.detecting(); }, 5000));
    greeter.join();
    EXPECT_EQ(main.StatusBar1->SimpleText(), QStringLiteral("Znaleziono kelMAR na com1"));
}

// "Inny port…": a path typed as the user types it; what is no robot's port
// is refused with the reason and the dialog stays; a port is opened, listed
// among the ports chosen last and checked.
TEST_F(RobotMenuTest, OtherPortTakesATypedPathAndTellsWhyOneIsRefused)
{
    const QTemporaryDir folder;
    RobotSimulator third;
    LinkedPort linked;
    ASSERT_TRUE(linked.plug(third));
    openMenu();
    main.Robot1->Innyport1->trigger();
    main.Robot1->hide();
    OtherPortDialog* dialog = main.Robot1->otherPortDialog();
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(QTest::qWaitFor([dialog] { return dialog->isVisible(); }, 2000));
    QPushButton* open = dialog->buttons->button(QDialogButtonBox::Ok);

    const struct {
        QString path;
        QString reason;
    } refused[] = {
        { QStringLiteral("/dev/zero"), QStringLiteral("to nie jest port szeregowy") },
        { folder.path(), QStringLiteral("to nie jest port szeregowy") },
        { QStringLiteral("/dev/tty"), QStringLiteral("port konsoli systemu, nie jest otwierany") },
        { folder.filePath(QStringLiteral("none")), QStringLiteral("brak urządzenia") },
    };
    for (const auto& name : refused) {
        dialog->path->selectAll();
        QTest::keyClicks(dialog->path, name.path);
        QTest::mouseClick(open, Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog->reason->text().endsWith(name.reason); }, 5000))
            << name.path.toStdString() << ": " << dialog->reason->text().toStdString();
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_TRUE(dialog->reason->text().contains(name.path));
    }
    EXPECT_FALSE(core.robot.recentPorts().contains(QStringLiteral("/dev/zero")));

    // A link to the robot's terminal: opened, the dialog goes.
    dialog->path->selectAll();
    QTest::keyClicks(dialog->path, linked.path());
    QTest::mouseClick(open, Qt::LeftButton);
    ASSERT_TRUE(greetWhenOpened(third));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->isVisible(); }, 5000)) << dialog->reason->text().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([this] { return core.robot.CommPortDriver1.Connected(); }, 5000));
    EXPECT_EQ(core.robot.chosenPort(), linked.path());
    EXPECT_EQ(core.robot.recentPorts().value(0), linked.path());
    QAction* entry = entryFor(openMenu(), linked.path());
    main.Robot1->hide();
    ASSERT_TRUE(entry) << "the port chosen last is not listed";
    EXPECT_TRUE(entry->isChecked());
}

} // namespace
