// SPDX-License-Identifier: GPL-3.0-or-later
// The "Robot" menu and the status bar with two robots, one on COM1 and one
// on COM2: the one in use checked, a choice moves to the other, "Rozłącz".
#include "ui/RobotMenu.h"
#include "support/LinkedPort.h"
#include "support/ProgramFixture.h"
#include "support/RobotOnPort.h"
#include "ui/StatusBar.h"
#include "ui/robot.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QSettings>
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
        EXPECT_TRUE(first.finish());
        EXPECT_TRUE(QTest::qWaitFor([this] { return !core.robot.detecting(); }, 5000));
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

} // namespace
