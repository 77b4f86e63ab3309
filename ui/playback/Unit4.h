// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/shared/BuiltControl.h"
#include "ui/shared/BuiltOnFirstUse.h"

#include <QWidget>

class AutoLabel;
class PlaybackControl;
class Rehearsal;
class QPushButton;

// "Wykonanie sekwencji": the view of the playback. It shows the step label
// and hands its buttons to the playback control, which owns the timer.
// Modeless, it leaves the main window enabled and only hides when closed, so
// a playback goes on while it is out of sight. Its controls are built when
// first shown or reached.
class TForm4 : public QWidget, public BuiltOnFirstUse {
    Q_OBJECT

public:
    // Its buttons wait while a rehearsal in the sequence view drives the robot.
    TForm4(PlaybackControl& playback, const Rehearsal& rehearsal);
    ~TForm4() override;

    BuiltControl<AutoLabel> Label1 { *this }; // "Krok nr "
    BuiltControl<AutoLabel> label2 { *this }; // the step number, a tick count or "Koniec"
    BuiltControl<QPushButton> Button1 { *this }; // "start"
    BuiltControl<QPushButton> Button2 { *this }; // "stop"
    BuiltControl<QPushButton> Button3 { *this }; // "reset"
    BuiltControl<QPushButton> Button4 { *this }; // "zamknij"

    void Button4Click();

    void setVisible(bool visible) override;

protected:
    void build() override;
    void changeEvent(QEvent* event) override;

private:
    void createControls();
    // The caption and the texts of the built controls, in the language chosen.
    void retranslate();
    void connectHandlers();

    void followRehearsal();

    PlaybackControl& m_playback;
    const Rehearsal& m_rehearsal;
};
