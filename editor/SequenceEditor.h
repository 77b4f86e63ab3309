// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/FrameComposer.h"
#include "editor/SequenceDocument.h"
#include "editor/SliderValue.h"
#include "editor/StatusLine.h"
#include "editor/StepSequence.h"
#include "model/StepTable.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

// The editor's sliders: the step and step-time sliders, the servos A..H and
// the trim, in the order of EditorSlider's values.
enum class EditorSlider { Step, Time, ServoA, ServoB, ServoC, ServoD, ServoE, ServoF, ServoG, ServoH, Trim };
inline constexpr int EditorSliderCount = 11;

// The texts the editor keeps besides its sliders: the step number beside
// "Krok nr", the step count beside "kroków", the program name under "PROGRAM"
// and the status bar, which is the status line's (status()). They follow the
// commands, not the cursors: after "reset" the count reads "0" while
// LastStep is 1.
enum class EditorText { Step, Count, ProgramName, Status };

// The main window as a model, without a window: the values of its sliders,
// its texts, the live writer of the command frame, and the commands of the
// main window and of the step list, all working on the sequence document
// (SequenceDocument), which the editor uses and does not own. Each command
// keeps the order of its steps, so the slider semantics decide which
// handlers run in turn; a failure is thrown with whatever was done before it
// left done. The step list's commands are the document's, run through
// listCommand() and given the sliders' ranges as their limits.
//
// Views draw what the signals report and pass user actions in: a slider
// moved by the user is a setPosition on its value here. Whatever follows the
// sequence itself (a list of the steps, a run, a copy) follows the
// document's one notification (document()).
class SequenceEditor : public QObject {
    Q_OBJECT

public:
    // The editor tells `status` of a full table and of a save.
    SequenceEditor(FrameComposer& composer, SequenceDocument& document, StatusLine& status, QObject* parent = nullptr);
    // An editor on its own (a test, a benchmark) has a status line of its own.
    SequenceEditor(FrameComposer& composer, SequenceDocument& document, QObject* parent = nullptr);
    ~SequenceEditor() override;

    // A slider's range and position.
    struct SliderState {
        int min = 0;
        int max = 0;
        int position = 0;
        bool operator==(const SliderState&) const = default;
    };

    // What the document is known by (its name, the sequence as last saved).
    using Document = SequenceDocument::State;

    // Everything an editing command changes apart from the records of the
    // table: the cursors, the step, step-time and servo sliders, the texts
    // beside "Krok nr" and "kroków", and the document. The trim and the
    // status text are not part of it: they belong to the moment, not to the
    // sequence.
    struct Snapshot {
        std::int32_t currentStep = 0;
        std::int32_t lastStep = 0;
        // Step, Time and ServoA .. ServoH: every slider before the trim.
        std::array<SliderState, static_cast<std::size_t>(EditorSlider::Trim)> sliders {};
        QString stepText;
        QString countText;
        std::optional<Document> document; // empty: the document stays as it stands
        bool operator==(const Snapshot&) const = default;
    };

    // The sliders, under the main window's control names.
    SliderValue ScrollBar1; // step, 0..1024 as created
    SliderValue ScrollBar2; // step time, 1..255
    SliderValue ScrollBar3; // servo A, 0..511
    SliderValue ScrollBar4;
    SliderValue ScrollBar5;
    SliderValue ScrollBar6;
    SliderValue ScrollBar7;
    SliderValue ScrollBar8;
    SliderValue ScrollBar9;
    SliderValue ScrollBar10; // servo H
    SliderValue ScrollBar11; // trim, -5..5

    SliderValue& slider(EditorSlider which);
    const SliderValue& slider(EditorSlider which) const;
    std::array<SliderValue*, ServoCount> servoSliders();

    const SequenceDocument& document() const { return m_document; }
    SequenceDocument& document() { return m_document; }
    const StepTable& table() const { return m_document.table(); }
    std::int32_t CurrentStep() const { return m_document.CurrentStep(); }
    std::int32_t LastStep() const { return m_document.LastStep(); }
    const TStep& step(int index) const; // throws "Range check error" outside the table

    QString text(EditorText which) const;
    // The servo sliders' positions as the 16-bit values steps and frames hold.
    ServoPositions servoPositions() const;

    // True when the sequence (Steps[0..LastStep]) differs from what was last
    // loaded, saved or started anew.
    bool isModified() const { return m_document.isModified(); }

    // Navigation: the step slider moved, by the user or by code.
    void ScrollBar1Change();
    // "zapętl": step 0 copied into the current step; the next "dodaj" stores into step 0.
    void Button1Click();
    // "dodaj": the sliders stored as the current step, then on to a copy of it.
    void Button2Click();
    // "reset": back to step 0 with a sequence of one move.
    void button3Click();
    // "Nowy": a new sequence from a zero starting pose.
    void nowy1Click();
    // What the main window's creation does after robot detection.
    void FormCreate();
    // Moves the editor to a step as moving the step slider there does; the
    // slider's range is first widened to reach it, so any step of the
    // sequence (0..LastStep) can be chosen from a list of them. It changes
    // no step, so it is no undo step either.
    void goToStep(int index);

    // A command of the step list: `body` changes the document (one of its
    // list commands, given what it needs) and returns the rows to select.
    // It then ends at the row it returns as the focus, as navigation leaves
    // it: the count label shows LastStep, the step slider ranges over
    // 0..LastStep and stands at the focus, and the sliders show that step.
    // One that finds nothing to change changes nothing, the editor's place
    // included. A refusal (see SequenceDocument) changes nothing either.
    StepSelection listCommand(const std::function<StepSelection(SequenceDocument&)>& body);
    // What the list's commands take from the main window: the sliders' pose
    // and time as a step ("Wstaw krok", "Zapisz suwaki w kroku"), and the
    // range of the slider that shows a field (positions 0..511, time 1..255),
    // within which a typed value or a nudge keeps it.
    TStep slidersAsStep() const;
    SequenceDocument::ValueRange valueRange(int field) const;

    // "Otwórz" in the open dialog: reads and checks the whole file, then
    // takes its records. A failure (InOutError) changes nothing.
    void LoadFile(const QString& fileName);
    // "Zapisz" in the save-as dialog: ".seq" added unless the name holds it.
    // On failure the old file and everything here stay as they were.
    void SaveFile(const QString& typedName);
    // "Importuj": reads a steps table (see model/StepsCsv.h) and checks all of
    // it, then takes its records as a load takes a file's, and the file's name
    // as the program name. No .seq file holds the sequence yet, so it counts
    // as unsaved. A refused file (a RunError naming the line and the field,
    // or why the file could not be read) changes nothing.
    void ImportFile(const QString& fileName);
    // A sequence kept by a program that ended without saving it: its records
    // are taken as a load takes a file's, under the program name it had then,
    // and it stays unsaved. A failure (InOutError) changes nothing.
    void RecoverFile(const QString& fileName, const QString& programName);
    // The name "Zapisz" in the menu proposes: the program name, with ".seq"
    // added unless it holds it already (after opening "taniec.seq" it is
    // "taniec.seq"); after an import, the table's name with its extension
    // replaced ("taniec.csv" gives "taniec.seq").
    QString proposedSaveName() const;

    // The status line the editor speaks on; the rehearsal and the export
    // that work on this editor's sequence speak there too.
    StatusLine& status() const { return m_status; }

    // The state as it stands, document included.
    Snapshot snapshot() const;
    // Changes of the sequence from now on are written into `journal` (null: none).
    void recordChanges(SequenceJournal* journal);
    // Puts back a state taken earlier: the sequence's changes in `journal`
    // are taken back (or made again) first; the step slider then takes its
    // range and position without navigating, and the frame follows the servo
    // sliders as it does after navigation: each servo slider that moves runs
    // its handler, one that stays runs nothing. The unsaved state is computed
    // again from the sequence.
    enum class Replay { TakeBack, MakeAgain };
    void restore(const Snapshot& state, const SequenceJournal& journal, Replay replay);

    // The live frame: the eight servo sliders and the trim slider.
    void BuildLiveFrame();

    // Status text when "dodaj" has filled the last step of the table, and the
    // refusal of a list command that would go beyond it.
    static inline const QString TableFullMessage = SequenceDocument::TableFullMessage;
    static inline const QString LastStepStaysMessage = SequenceDocument::LastStepStaysMessage;
    static inline const QString SavedMessage = QStringLiteral("Zapisano do pliku ");
    static constexpr const char* SavedSource = QT_TRANSLATE_NOOP("SequenceEditor", "Zapisano do pliku %1");

signals:
    // A sequence file was loaded or saved under this name (what keeps
    // things beside it, the song's companion file, follows).
    void sequenceLoaded(const QString& fileName);
    void sequenceSaved(const QString& fileName);
    // "Nowy": the sequence is in no file now, and what was kept beside the
    // old one (its song) is no part of it.
    void startedAnew();
    // A slider's range or position changed; its value label shows the position.
    void sliderChanged(EditorSlider which);
    // The program name among them follows the document's.
    void textChanged(EditorText which);

private:
    SequenceEditor(FrameComposer& composer, SequenceDocument& document, StatusLine* status, QObject* parent);
    const TStep& stepAt(int index) const;
    void writeStep(int index, const TStep& value);
    void followDocument(const SequenceChange& change);
    StepSelection endListCommand(StepSelection selection);
    void setCurrentStep(std::int32_t index);
    void setLastStep(std::int32_t index);
    void setText(EditorText which, const QString& text);
    void showPose(const TStep& step);
    void showTakenSteps(std::span<const TStep> steps, const QString& fileName);
    void afterCommand();
    template <typename Body> void asCommand(Body&& body);
    SliderValue::Callback updates(EditorSlider which);
    SliderValue::Callback liveFrame();
    void restoreSlider(EditorSlider which, const SliderState& state);

    FrameComposer& m_composer;
    std::unique_ptr<StatusLine> m_ownStatus; // only for an editor on its own
    StatusLine& m_status;
    SequenceDocument& m_document;
    QString m_stepText = QStringLiteral("0");
    QString m_countText = QStringLiteral("0");
    QString m_programNameShown; // the document's name as last told to the views
    bool m_modifiedShown = false; // whether it was unsaved when last heard of
    bool m_restoring = false; // the step slider is set back without navigating
};
