// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/ProgramCore.h"
#include "ui/ProgramWindows.h"

#include <QByteArray>

#include <gtest/gtest.h>

class QAbstractButton;

// The program as its entry makes it: one core and its five windows, with
// the main window shown.
class ProgramFixture : public ::testing::Test {
protected:
    ProgramFixture();
    ~ProgramFixture() override;

    static void click(QAbstractButton* button);
    // A byte of the frame the robot would get now.
    int frameByte(int offset) const;
    // F3 in the active main window, as the user presses it; back once the
    // sequence view is shown, active and drawn.
    void openSequenceView();

    ProgramCore core;
    ProgramWindows windows { core };
    SequenceEditor& editor = core.editor;
    TForm1& main = windows.Form1;
};
