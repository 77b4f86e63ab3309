// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/SliderValue.h"
#include "link/CommandFrame.h"
#include "model/StepTable.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <array>
#include <optional>
#include <span>

// The editor's sliders: the step and step-time sliders, the servos A..H and
// the trim, in the order of EditorSlider's values.
enum class EditorSlider { Step, Time, ServoA, ServoB, ServoC, ServoD, ServoE, ServoF, ServoG, ServoH, Trim };
inline constexpr int EditorSliderCount = 11;

// The texts the editor keeps besides its sliders: the step number beside
// "Krok nr", the step count beside "kroków", the program name under "PROGRAM"
// and the status bar. They follow the commands, not the cursors: after
// "reset" the count reads "0" while LastStep is 1.
enum class EditorText { Step, Count, ProgramName, Status };

// One record of the step table at its index.
struct StepRecord {
    int index;
    TStep step;
};

// The sequence and everything that edits it, without a window: the step
// table with its cursors, the values of the main window's sliders, its texts,
// and the live writer of the command frame. Each command keeps the order of
// its steps, so the slider semantics decide which handlers run in turn; a
// failure is thrown with whatever was done before it left done.
//
// Views draw what the signals report and pass user actions in: a slider
// moved by the user is a setPosition on its value here.
class SequenceEditor : public QObject {
    Q_OBJECT

public:
    explicit SequenceEditor(CommandFrame& frame, QObject* parent = nullptr);
    ~SequenceEditor() override;

    // A slider's range and position.
    struct SliderState {
        int min = 0;
        int max = 0;
        int position = 0;
        bool operator==(const SliderState&) const = default;
    };

    // What a document is known by: its name under "PROGRAM" and the sequence
    // as last loaded, saved or started anew. Only loading, importing, saving
    // and "Nowy" change it.
    struct Document {
        QString programName;
        // Empty for an imported sequence: no .seq file holds it yet.
        std::optional<QByteArray> savedSequence;
        bool operator==(const Document&) const = default;
    };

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

    const StepTable& table() const { return m_table; }
    std::int32_t CurrentStep() const { return m_table.CurrentStep; }
    std::int32_t LastStep() const { return m_table.LastStep; }
    const TStep& step(int index) const; // throws "Range check error" outside the table

    QString text(EditorText which) const;
    // The servo sliders' positions as the 16-bit values steps and frames hold.
    ServoPositions servoPositions() const;

    // True when the sequence (Steps[0..LastStep]) differs from what was last
    // loaded, saved or started anew.
    bool isModified() const { return m_modified; }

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
    // sequence (0..LastStep) can be chosen from a list of them.
    void goToStep(int index);

    // "Otwórz" in the open dialog: reads and checks the whole file, then
    // takes its records. A failure (InOutError) changes nothing.
    void LoadFile(const QString& fileName);
    // "Zapisz" in the save-as dialog: ".seq" added unless the name holds it.
    // On failure the old file and everything here stay as they were.
    void SaveFile(const QString& typedName);
    // "Importuj": reads a steps table (see model/StepsCsv.h) and checks all of
    // it, then takes its records as a load takes a file's, and the file's name
    // as the program name. No .seq file holds the sequence yet, so it counts
    // as unsaved. A refused file (RunError naming the line and the field, or
    // InOutError) changes nothing.
    void ImportFile(const QString& fileName);
    // A sequence kept by a program that ended without saving it: its records
    // are taken as a load takes a file's, under the program name it had then,
    // and it stays unsaved. A failure (InOutError) changes nothing.
    void RecoverFile(const QString& fileName, const QString& programName);
    // The name "Zapisz" in the menu proposes: the program name and ".seq".
    QString proposedSaveName() const;

    void setStatusText(const QString& text);

    // The state as it stands, document included.
    Snapshot snapshot() const;
    // Puts back a state taken earlier, with the records that differ from it.
    // The records are written first; the step slider then takes its range and
    // position without navigating, and the frame follows the servo sliders as
    // it does after navigation: each servo slider that moves runs its
    // handler, one that stays runs nothing. The unsaved state is computed
    // again from the sequence.
    void restore(const Snapshot& state, std::span<const StepRecord> records);

    // The live frame: the eight servo sliders and the trim slider.
    void BuildLiveFrame();

    // Status text when "dodaj" has filled the last step of the table.
    static inline const QString TableFullMessage = QStringLiteral("Tablica kroków pełna (1024 kroki)");
    static inline const QString SavedMessage = QStringLiteral("Zapisano do pliku ");

signals:
    // A slider's range or position changed; its value label shows the position.
    void sliderChanged(EditorSlider which);
    void textChanged(EditorText which);
    // Records first..last of the table were written.
    void stepsChanged(int first, int last);
    // CurrentStep or LastStep changed.
    void cursorsChanged();
    void modifiedChanged(bool modified);

private:
    TStep& stepAt(int index);
    void writeStep(int index, const TStep& value);
    void setCurrentStep(std::int32_t index);
    void setLastStep(std::int32_t index);
    void setText(EditorText which, const QString& text);
    void showPose(const TStep& step);
    void showTakenSteps(int count, const QString& fileName);
    void markSaved();
    void refreshModified();
    void afterCommand();
    QByteArray sequenceBytes() const;
    template <typename Body> void asCommand(Body&& body);
    SliderValue::Callback updates(EditorSlider which);
    SliderValue::Callback liveFrame();
    void restoreSlider(EditorSlider which, const SliderState& state);

    CommandFrame& m_frame;
    StepTable m_table;
    QString m_stepText = QStringLiteral("0");
    QString m_countText = QStringLiteral("0");
    QString m_programName = QStringLiteral(" nowy ");
    QString m_statusText;
    std::optional<QByteArray> m_savedSequence; // as last loaded, saved or started anew; empty after an import
    bool m_modified = false;
    bool m_restoring = false; // the step slider is set back without navigating
};
