// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

#include <functional>
#include <utility>

class PlaybackControl;
class QAction;
class QComboBox;
class QToolBar;
class QWidget;
class Rehearsal;

// The sequence view's transport: play from the focused step (F5, again to
// stop), loop the selection (Ctrl+L), the speed, stop (Escape), one tick back
// or on ("," and ".") and one step back or on (Ctrl+"," and Ctrl+".") while
// stopped. The actions live on the view's window, so their keys work
// wherever the focus is in it; they are disabled while the playback window
// plays, as that window's buttons are while a rehearsal runs.
class RehearsalControls : public QObject {
    Q_OBJECT

public:
    // The focused step and the first and last selected steps of the step list.
    using FocusedStep = std::function<int()>;
    using SelectedSteps = std::function<std::pair<int, int>()>;

    RehearsalControls(Rehearsal& rehearsal, const PlaybackControl& playback, QWidget& window, FocusedStep focused,
        SelectedSteps selected);

    QToolBar* toolBar = nullptr;
    QAction* play = nullptr; // "Odtwórz od zaznaczonego"
    QAction* loop = nullptr; // "Zapętl zaznaczenie"
    QAction* stop = nullptr;
    QAction* tickBack = nullptr;
    QAction* tickOn = nullptr;
    QAction* stepBack = nullptr;
    QAction* stepOn = nullptr;
    QComboBox* speed = nullptr;

    static constexpr const char* PlayText = QT_TR_NOOP("Odtwórz od zaznaczonego");
    static constexpr const char* LoopText = QT_TR_NOOP("Zapętl zaznaczenie");

    // The actions' texts and tooltips in the language now chosen.
    void retranslate();

private:
    void playOrStop();
    void followState();

    Rehearsal& m_rehearsal;
    const PlaybackControl& m_playback;
    FocusedStep m_focused;
    SelectedSteps m_selected;
};
