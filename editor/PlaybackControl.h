// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/FrameComposer.h"
#include "model/TextRecipe.h"
#include "playback/PlaybackEngine.h"
#include "playback/PlaybackState.h"
#include "playback/TickTimer.h"

#include <QObject>
#include <QString>

class SequenceEditor;

// The playback as the playback window controls it: the engine over the
// editor's table, the playback timer and the step label's text. The frames
// carry the editor's trim.
class PlaybackControl : public QObject {
    Q_OBJECT

public:
    PlaybackControl(const SequenceEditor& editor, FrameComposer& composer, QObject* parent = nullptr);
    ~PlaybackControl() override;

    TickTimer Timer1 { 100 }; // disabled as created; "start" sets 50 ms

    const PlaybackState& state() const { return m_state; }
    // Ticks run since the last set-up ("START" or "reset"): where a running
    // playback stands in the sequence's run from its start.
    int ticksSinceSetUp() const { return m_ticksSinceSetUp; }
    // The step label: a step number, a tick count or "Koniec"; "1" at start.
    QString stepText() const { return m_shownStepText; }

    // "START" in the main window: false (and nothing done) while LastStep is
    // 0; otherwise the first move is set up and the window is to be shown.
    // The timer is left as it is: a playback still running goes on from the
    // new set-up.
    bool START();

    void Button1Click(); // "start": 50 ms, enabled
    void Button2Click(); // "stop": the engine keeps its place
    void Button3Click(); // "reset": a running playback goes on from the new set-up
    void Timer1Timer(); // one tick
    // The playback timer is on: the sequence is being played.
    bool isPlaying() const { return Timer1.Enabled(); }

    // The language changed: "Koniec" is shown in it.
    void retranslate();

    static constexpr const char* EndSource = QT_TRANSLATE_NOOP("PlaybackControl", "Koniec");
    static inline const QString EndText = QString::fromUtf8(EndSource);
    static constexpr int PlayIntervalMs = 50;

signals:
    void stepTextChanged(const QString& text);
    // After every tick, whatever it did: the pose sent is state().PlayPos.
    void ticked();
    // The playback timer was switched on or off.
    void playingChanged(bool playing);

private:
    void setStepText(const TextRecipe& text);
    void setPlaying(bool playing);

    const SequenceEditor& m_editor;
    FrameComposer& m_composer;
    PlaybackState m_state;
    PlaybackEngine m_engine;
    TextRecipe m_stepText { QStringLiteral("1") };
    QString m_shownStepText = m_stepText.text();
    int m_ticksSinceSetUp = 0;
};
