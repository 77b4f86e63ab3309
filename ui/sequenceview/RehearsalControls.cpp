// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/sequenceview/RehearsalControls.h"

#include "editor/PlaybackControl.h"
#include "editor/Rehearsal.h"
#include "ui/shared/ErrorBoundary.h"

#include <QAction>
#include <QComboBox>
#include <QToolBar>
#include <QWidget>

namespace {

// Creates the transport's actions and keeps their state in line with two players, the rehearsal
// and the playback window. A triggered action calls the rehearsal; the rehearsal's and the
// playback's signals then lead to followState(), which sets what is enabled and what the play
// action says. The texts are set apart from the actions' creation, so that retranslate() can run
// again on a change of language.
QAction* addAction(QWidget& window, QToolBar* bar, const QKeySequence& key)
{
    auto* action = new QAction(&window);
    action->setShortcut(key);
    action->setShortcutContext(Qt::WindowShortcut);
    // The window holds the action as well as the tool bar, so its key does not depend on the bar
    // being visible.
    window.addAction(action);
    if (bar)
        bar->addAction(action);
    return action;
}

void showText(QAction* action, const QString& text)
{
    action->setText(text);
    // The tooltip is built from the action's shortcut, so the shortcut must be set before this
    // runs.
    action->setToolTip(QStringLiteral("%1 (%2)").arg(text, action->shortcut().toString(QKeySequence::NativeText)));
}

} // namespace

// The rehearsal and the playback are kept as references and must outlive this object, which the
// window owns as its child.
RehearsalControls::RehearsalControls(
    Rehearsal& rehearsal, const PlaybackControl& playback, QWidget& window, FocusedStep focused, SelectedSteps selected)
    : QObject(&window)
    , m_rehearsal(rehearsal)
    , m_playback(playback)
    , m_focused(std::move(focused))
    , m_selected(std::move(selected))
{
    toolBar = new QToolBar(&window);
    toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    play = addAction(window, toolBar, QKeySequence(Qt::Key_F5));
    loop = addAction(window, toolBar, QKeySequence(Qt::CTRL | Qt::Key_L));
    loop->setCheckable(true);
    stop = addAction(window, toolBar, QKeySequence(Qt::Key_Escape));
    toolBar->addSeparator();
    stepBack = addAction(window, toolBar, QKeySequence(Qt::CTRL | Qt::Key_Comma));
    tickBack = addAction(window, toolBar, QKeySequence(Qt::Key_Comma));
    tickOn = addAction(window, toolBar, QKeySequence(Qt::Key_Period));
    stepOn = addAction(window, toolBar, QKeySequence(Qt::CTRL | Qt::Key_Period));
    toolBar->addSeparator();
    speed = new QComboBox(toolBar);
    // Each percentage is stored as item data, which the handler reads back in place of the shown
    // text. The box is filled before its signal is connected, because the first item added becomes
    // current and would already set a speed.
    for (const int percent : Rehearsal::Speeds)
        speed->addItem(QStringLiteral("%1 %").arg(percent), percent);
    toolBar->addWidget(speed);

    connect(play, &QAction::triggered, this, [this] { ErrorBoundary::guard([this] { playOrStop(); }); });
    connect(stop, &QAction::triggered, this, [this] { m_rehearsal.stop(); });
    connect(
        tickBack, &QAction::triggered, this, [this] { ErrorBoundary::guard([this] { m_rehearsal.stepTicks(-1); }); });
    connect(tickOn, &QAction::triggered, this, [this] { ErrorBoundary::guard([this] { m_rehearsal.stepTicks(1); }); });
    connect(
        stepBack, &QAction::triggered, this, [this] { ErrorBoundary::guard([this] { m_rehearsal.stepMoves(-1); }); });
    connect(stepOn, &QAction::triggered, this, [this] { ErrorBoundary::guard([this] { m_rehearsal.stepMoves(1); }); });
    connect(speed, &QComboBox::currentIndexChanged, this,
        [this](int index) { m_rehearsal.setSpeed(speed->itemData(index).toInt()); });
    connect(&m_rehearsal, &Rehearsal::runningChanged, this, [this] { followState(); });
    connect(&m_playback, &PlaybackControl::playingChanged, this, [this] { followState(); });
    retranslate();
}

// Ends with followState() because the play action has just been given its idle text, which is
// wrong while a rehearsal runs.
void RehearsalControls::retranslate()
{
    showText(play, tr(PlayText));
    showText(loop, tr(LoopText));
    showText(stop, tr("Zatrzymaj"));
    showText(stepBack, tr("Krok wstecz"));
    showText(tickBack, tr("Takt wstecz"));
    showText(tickOn, tr("Takt dalej"));
    showText(stepOn, tr("Krok dalej"));
    speed->setToolTip(tr("Prędkość odtwarzania"));
    followState();
}

void RehearsalControls::playOrStop()
{
    // Running is tested first, so the same key stops a loop too, whatever the loop action's check
    // mark says by then.
    if (m_rehearsal.isRunning()) {
        m_rehearsal.stop();
        return;
    }
    if (loop->isChecked()) {
        // The selection and the focused step are asked for at the moment of playing; changing them
        // later does not reach a run through here.
        const auto [first, last] = m_selected();
        m_rehearsal.playLoop(first, last);
    } else {
        m_rehearsal.playFrom(m_focused());
    }
}

void RehearsalControls::followState()
{
    const bool running = m_rehearsal.isRunning();
    const bool playbackWindowPlays = m_playback.isPlaying();
    // Play stays enabled during a rehearsal, since it is then the stop button; only the playback
    // window's playing disables it.
    play->setEnabled(!playbackWindowPlays);
    play->setText(running ? tr("Zatrzymaj odtwarzanie") : tr(PlayText));
    // Escape belongs to the list's editors unless there is something to stop.
    stop->setEnabled(running);
    // Stepping needs both players idle.
    for (QAction* action : { tickBack, tickOn, stepBack, stepOn })
        action->setEnabled(!running && !playbackWindowPlays);
}
