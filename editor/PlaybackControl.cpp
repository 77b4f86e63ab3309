// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/PlaybackControl.h"

#include "editor/SequenceEditor.h"
#include "model/ErrorSink.h"

#include <utility>

// Runs the playback engine from a timer and turns what it reports into signals. Each timer tick
// goes through Timer1Timer() to the engine, which answers through the callbacks given here: the
// step text, the timer's switch and the poses for the composer. The engine and the buttons switch
// the timer through the same setPlaying().
PlaybackControl::PlaybackControl(const SequenceEditor& editor, FrameComposer& composer, QObject* parent)
    : QObject(parent)
    , m_editor(editor)
    , m_composer(composer)
    , m_engine(editor.table(), m_state,
          PlaybackOutputs {
              [this](std::int32_t number) { setStepText(QString::number(number)); },
              [this] { setStepText(TextRecipe("PlaybackControl", EndSource)); },
              [this](bool enabled) { setPlaying(enabled); },
              [this](const ServoPositions& pose) {
                  m_composer.write(FrameSource::Playback, pose, m_editor.ScrollBar11.Position());
              },
          })
{
    // A tick comes from the event loop: an error shows its box and the
    // timer goes on.
    Timer1.OnTimer = [this] { ErrorSink::guard([this] { Timer1Timer(); }); };
}

PlaybackControl::~PlaybackControl() = default;

void PlaybackControl::setStepText(const TextRecipe& text)
{
    m_stepText = text;
    retranslate();
}

void PlaybackControl::retranslate()
{
    QString shown = m_stepText.text();
    // A text that reads the same, after a new step or a change of language, is not announced
    // again.
    if (shown == m_shownStepText)
        return;
    m_shownStepText = std::move(shown);
    emit stepTextChanged(m_shownStepText);
}

bool PlaybackControl::START()
{
    if (m_editor.LastStep() == 0)
        return false;
    m_ticksSinceSetUp = 0;
    m_engine.PlaybackSetup(false);
    return true;
}

void PlaybackControl::Button1Click()
{
    // The 100 ms of creation are never used for ticking.
    Timer1.setInterval(PlayIntervalMs);
    setPlaying(true);
}

void PlaybackControl::Button2Click()
{
    setPlaying(false);
}

void PlaybackControl::setPlaying(bool playing)
{
    // Pressing "start" twice gives one playingChanged(). The timer is switched before the signal,
    // so a listener asking isPlaying() gets the new state.
    if (Timer1.Enabled() == playing)
        return;
    Timer1.setEnabled(playing);
    emit playingChanged(playing);
}

void PlaybackControl::Button3Click()
{
    m_ticksSinceSetUp = 0;
    m_engine.PlaybackSetup(true);
}

void PlaybackControl::Timer1Timer()
{
    // Views follow every tick, also one that failed half-way.
    ++m_ticksSinceSetUp;
    try {
        m_engine.PlaybackTick();
    } catch (...) {
        emit ticked();
        // The error goes on to the guard set in OnTimer.
        throw;
    }
    emit ticked();
}
