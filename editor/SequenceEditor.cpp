// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/SequenceEditor.h"

#include "model/RegularFile.h"
#include "model/RunError.h"
#include "model/SequenceFile.h"
#include "model/StepsCsv.h"

#include <QScopedValueRollback>

#include <algorithm>
#include <iterator>
#include <vector>

namespace {

constexpr int ServoMax = 511;
constexpr int StepSliderMaxAsCreated = 1024;
constexpr int StepTimeMax = 255;
constexpr int TrimMin = -5;
constexpr int TrimMax = 5;

} // namespace

SequenceEditor::SequenceEditor(CommandFrame& frame, QObject* parent)
    : QObject(parent)
    , ScrollBar1(0, StepSliderMaxAsCreated, 0, updates(EditorSlider::Step),
          [this] {
              if (!m_restoring)
                  ScrollBar1Change();
          })
    , ScrollBar2(1, StepTimeMax, 1, updates(EditorSlider::Time)) // its label shows the position
    , ScrollBar3(0, ServoMax, 0, updates(EditorSlider::ServoA), liveFrame())
    , ScrollBar4(0, ServoMax, 0, updates(EditorSlider::ServoB), liveFrame())
    , ScrollBar5(0, ServoMax, 0, updates(EditorSlider::ServoC), liveFrame())
    , ScrollBar6(0, ServoMax, 0, updates(EditorSlider::ServoD), liveFrame())
    , ScrollBar7(0, ServoMax, 0, updates(EditorSlider::ServoE), liveFrame())
    , ScrollBar8(0, ServoMax, 0, updates(EditorSlider::ServoF), liveFrame())
    , ScrollBar9(0, ServoMax, 0, updates(EditorSlider::ServoG), liveFrame())
    , ScrollBar10(0, ServoMax, 0, updates(EditorSlider::ServoH), liveFrame())
    , ScrollBar11(TrimMin, TrimMax, 0, updates(EditorSlider::Trim), liveFrame())
    , m_frame(frame)
{
    m_savedSequence = sequenceBytes();
}

SequenceEditor::~SequenceEditor() = default;

SliderValue::Callback SequenceEditor::updates(EditorSlider which)
{
    return [this, which] { emit sliderChanged(which); };
}

// ScrollBar3Change ... ScrollBar11Change: the value label shows the
// position, and the frame follows.
SliderValue::Callback SequenceEditor::liveFrame()
{
    return [this] { BuildLiveFrame(); };
}

SliderValue& SequenceEditor::slider(EditorSlider which)
{
    SliderValue* all[] = { &ScrollBar1, &ScrollBar2, &ScrollBar3, &ScrollBar4, &ScrollBar5, &ScrollBar6, &ScrollBar7,
        &ScrollBar8, &ScrollBar9, &ScrollBar10, &ScrollBar11 };
    static_assert(std::size(all) == EditorSliderCount);
    return *all[static_cast<int>(which)];
}

const SliderValue& SequenceEditor::slider(EditorSlider which) const
{
    return const_cast<SequenceEditor*>(this)->slider(which);
}

std::array<SliderValue*, ServoCount> SequenceEditor::servoSliders()
{
    return { &ScrollBar3, &ScrollBar4, &ScrollBar5, &ScrollBar6, &ScrollBar7, &ScrollBar8, &ScrollBar9, &ScrollBar10 };
}

QString SequenceEditor::text(EditorText which) const
{
    switch (which) {
    case EditorText::Step:
        return m_stepText;
    case EditorText::Count:
        return m_countText;
    case EditorText::ProgramName:
        return m_programName;
    case EditorText::Status:
        return m_statusText;
    }
    return {};
}

void SequenceEditor::setText(EditorText which, const QString& text)
{
    QString* slot = nullptr;
    switch (which) {
    case EditorText::Step:
        slot = &m_stepText;
        break;
    case EditorText::Count:
        slot = &m_countText;
        break;
    case EditorText::ProgramName:
        slot = &m_programName;
        break;
    case EditorText::Status:
        slot = &m_statusText;
        break;
    }
    if (!slot || *slot == text)
        return;
    *slot = text;
    emit textChanged(which);
}

void SequenceEditor::setStatusText(const QString& text)
{
    setText(EditorText::Status, text);
}

ServoPositions SequenceEditor::servoPositions() const
{
    // Slider positions taken as the 16-bit values steps and frames hold.
    const SliderValue* sliders[]
        = { &ScrollBar3, &ScrollBar4, &ScrollBar5, &ScrollBar6, &ScrollBar7, &ScrollBar8, &ScrollBar9, &ScrollBar10 };
    ServoPositions positions {};
    for (std::size_t k = 0; k < positions.size(); ++k)
        positions[k] = static_cast<std::uint16_t>(static_cast<unsigned>(sliders[k]->Position()) & 0xFFFFu);
    return positions;
}

void SequenceEditor::BuildLiveFrame()
{
    EncodeFrame(m_frame, servoPositions(), ScrollBar11.Position());
}

const TStep& SequenceEditor::step(int index) const
{
    return const_cast<SequenceEditor*>(this)->stepAt(index);
}

TStep& SequenceEditor::stepAt(int index)
{
    // The step slider never goes past the table; this keeps any other road
    // from reading or writing outside it.
    if (index < 0 || index > LastStepIndex)
        throw RunError("Range check error");
    return m_table.Steps[static_cast<std::size_t>(index)];
}

void SequenceEditor::writeStep(int index, const TStep& value)
{
    stepAt(index) = value;
    emit stepsChanged(index, index);
}

void SequenceEditor::setCurrentStep(std::int32_t index)
{
    if (m_table.CurrentStep == index)
        return;
    m_table.CurrentStep = index;
    emit cursorsChanged();
}

void SequenceEditor::setLastStep(std::int32_t index)
{
    if (m_table.LastStep == index)
        return;
    m_table.LastStep = index;
    emit cursorsChanged();
}

QByteArray SequenceEditor::sequenceBytes() const
{
    const int count = std::clamp(m_table.LastStep + 1, 0, StepCapacity);
    return SequenceFile::encode(m_table, count);
}

void SequenceEditor::markSaved()
{
    m_savedSequence = sequenceBytes();
    refreshModified();
}

void SequenceEditor::refreshModified()
{
    const bool modified = !m_savedSequence || sequenceBytes() != *m_savedSequence;
    if (modified == m_modified)
        return;
    m_modified = modified;
    // "Zapisano do pliku …" no longer tells how things stand once the sequence changes.
    if (m_modified && m_statusText.startsWith(SavedMessage))
        setText(EditorText::Status, QString());
    emit modifiedChanged(m_modified);
}

// Whatever a command did before a failure stays done, and what follows from
// the sequence (the unsaved state, the full-table message) follows it either way.
template <typename Body> void SequenceEditor::asCommand(Body&& body)
{
    try {
        body();
    } catch (...) {
        afterCommand();
        throw;
    }
    afterCommand();
}

void SequenceEditor::afterCommand()
{
    refreshModified();
    // Once "Nowy", "reset" or a load has made room, the table is no longer full.
    if (m_statusText == TableFullMessage && m_table.LastStep < LastStepIndex)
        setText(EditorText::Status, QString());
}

void SequenceEditor::showPose(const TStep& step)
{
    // Channel by channel: each slider that moves runs its own handler, which
    // rebuilds the frame; the value labels show the positions either way.
    const auto sliders = servoSliders();
    for (std::size_t k = 0; k < sliders.size(); ++k)
        sliders[k]->setPosition(step.Servo[k]);
}

void SequenceEditor::ScrollBar1Change()
{
    asCommand([this] {
        const int position = ScrollBar1.Position();
        setText(EditorText::Step, QString::number(position));
        setCurrentStep(position);
        if (m_table.CurrentStep > m_table.LastStep)
            setLastStep(m_table.CurrentStep); // the count label stays as it was
        const TStep shown = stepAt(position);
        ScrollBar2.setPosition(shown.Time);
        showPose(shown);
    });
}

void SequenceEditor::Button1Click()
{
    asCommand([this] {
        writeStep(m_table.CurrentStep, stepAt(0));
        const int position = ScrollBar1.Position();
        setText(EditorText::Step, QString::number(position));
        setCurrentStep(position);
        if (m_table.CurrentStep > m_table.LastStep)
            setLastStep(m_table.CurrentStep);
        ScrollBar2.setPosition(1);
        showPose(stepAt(0));
        setCurrentStep(0); // the next "dodaj" stores into step 0
    });
}

void SequenceEditor::Button2Click()
{
    asCommand([this] {
        TStep current = stepAt(m_table.CurrentStep);
        current.Time = ScrollBar2.Position();
        const ServoPositions positions = servoPositions();
        std::copy(positions.begin(), positions.end(), std::begin(current.Servo));
        writeStep(m_table.CurrentStep, current);

        if (m_table.CurrentStep >= LastStepIndex) {
            // The last step of the table is stored; there is no next step to move to.
            setLastStep(std::max(m_table.LastStep, m_table.CurrentStep));
            setText(EditorText::Step, QString::number(m_table.CurrentStep));
            setText(EditorText::Count, QString::number(m_table.LastStep));
            setText(EditorText::Status, TableFullMessage);
            return;
        }

        writeStep(m_table.CurrentStep + 1, current);
        if (m_table.CurrentStep > m_table.LastStep)
            setLastStep(m_table.CurrentStep);
        setCurrentStep(m_table.CurrentStep + 1);
        ScrollBar1.setMax(m_table.CurrentStep);
        ScrollBar1.setPosition(m_table.CurrentStep);
        setText(EditorText::Step, QString::number(m_table.CurrentStep));
        setText(EditorText::Count, QString::number(m_table.LastStep));
    });
}

void SequenceEditor::button3Click()
{
    asCommand([this] {
        setCurrentStep(0);
        ScrollBar1.setPosition(0);
        ScrollBar1.setMax(1);
        setLastStep(1);
        setText(EditorText::Count, QStringLiteral("0"));
    });
}

void SequenceEditor::nowy1Click()
{
    asCommand([this] {
        setText(EditorText::ProgramName, QStringLiteral("nowy"));
        setLastStep(0);
        setCurrentStep(0);
        ScrollBar1.setMax(0);
        setText(EditorText::Count, QStringLiteral("0"));
        ScrollBar1.setPosition(0);
        TStep start = stepAt(0);
        start.Time = 1;
        writeStep(0, start);
        ScrollBar2.setPosition(1);
        const auto sliders = servoSliders();
        for (std::size_t k = 0; k < sliders.size(); ++k) {
            start.Servo[k] = 0;
            writeStep(0, start);
            sliders[k]->setPosition(0);
        }
        markSaved(); // a sequence started anew has nothing unsaved
    });
}

void SequenceEditor::FormCreate()
{
    setCurrentStep(0);
    ScrollBar1.setMax(0);
}

void SequenceEditor::goToStep(int index)
{
    stepAt(index); // inside the table, or nothing changes
    if (index > ScrollBar1.Max())
        ScrollBar1.setMax(index); // widening never moves the slider
    ScrollBar1.setPosition(index);
}

// The table holds `count` steps from the file now: the cursors, the labels
// and the step slider follow, as after a load.
void SequenceEditor::showTakenSteps(int count, const QString& fileName)
{
    emit stepsChanged(0, count - 1);
    const int last = count - 1;
    setText(EditorText::Count, QString::number(last));
    setLastStep(last);
    ScrollBar1.setMax(last); // moves the step slider down to it if it stood higher
    setText(EditorText::ProgramName, SequenceFile::displayName(fileName));
}

void SequenceEditor::LoadFile(const QString& fileName)
{
    asCommand([&] {
        // The whole file is read and checked first; a failure changes nothing.
        showTakenSteps(SequenceFile::load(fileName, m_table), fileName);
        markSaved();
    });
}

void SequenceEditor::ImportFile(const QString& fileName)
{
    asCommand([&] {
        // The whole file is read and checked first; a refusal changes nothing.
        const std::vector<TStep> steps = StepsCsv::decode(RegularFile::readAtMost(fileName, StepsCsv::MaxFileSize + 1));
        std::copy(steps.begin(), steps.end(), m_table.Steps.begin()); // the reader gives 1 to 1024 steps
        showTakenSteps(static_cast<int>(steps.size()), fileName);
        // Not a load: the sequence is still to be saved as a .seq file.
        m_savedSequence.reset();
    });
}

void SequenceEditor::RecoverFile(const QString& fileName, const QString& programName)
{
    asCommand([&] {
        showTakenSteps(SequenceFile::load(fileName, m_table), fileName);
        setText(EditorText::ProgramName, programName);
        m_savedSequence.reset(); // no file holds it yet
    });
}

void SequenceEditor::SaveFile(const QString& typedName)
{
    const QString fileName = SequenceFile::withSeqExtension(typedName);
    SequenceFile::save(fileName, m_table);
    const QString shown = SequenceFile::displayName(fileName);
    setText(EditorText::ProgramName, shown);
    setText(EditorText::Status, SavedMessage + shown);
    markSaved();
}

SequenceEditor::Snapshot SequenceEditor::snapshot() const
{
    Snapshot state;
    state.currentStep = m_table.CurrentStep;
    state.lastStep = m_table.LastStep;
    for (std::size_t k = 0; k < state.sliders.size(); ++k) {
        const SliderValue& value = slider(static_cast<EditorSlider>(k));
        state.sliders[k] = { value.Min(), value.Max(), value.Position() };
    }
    state.stepText = m_stepText;
    state.countText = m_countText;
    state.document = Document { m_programName, m_savedSequence };
    return state;
}

void SequenceEditor::restore(const Snapshot& state, std::span<const StepRecord> records)
{
    // Records first, so that whoever hears of the cursors or sliders reads
    // the table as it will stay; one report per run of adjacent records.
    for (std::size_t k = 0; k < records.size(); ++k)
        stepAt(records[k].index) = records[k].step;
    for (std::size_t first = 0; first < records.size();) {
        std::size_t last = first;
        while (last + 1 < records.size() && records[last + 1].index == records[last].index + 1)
            ++last;
        emit stepsChanged(records[first].index, records[last].index);
        first = last + 1;
    }

    setCurrentStep(state.currentStep);
    setLastStep(state.lastStep);
    {
        const QScopedValueRollback quiet(m_restoring, true);
        restoreSlider(EditorSlider::Step, state.sliders[static_cast<std::size_t>(EditorSlider::Step)]);
    }
    for (std::size_t k = static_cast<std::size_t>(EditorSlider::Time); k < state.sliders.size(); ++k)
        restoreSlider(static_cast<EditorSlider>(k), state.sliders[k]);
    setText(EditorText::Step, state.stepText);
    setText(EditorText::Count, state.countText);
    if (state.document) {
        setText(EditorText::ProgramName, state.document->programName);
        m_savedSequence = state.document->savedSequence;
    }
    refreshModified();
}

void SequenceEditor::restoreSlider(EditorSlider which, const SliderState& state)
{
    // The range is widened first and narrowed last, so the position is never
    // clamped on the way and the change handler runs once at most, only
    // when the position really moves.
    SliderValue& value = slider(which);
    value.setMin(std::min(value.Min(), state.min));
    value.setMax(std::max(value.Max(), state.max));
    value.setPosition(state.position);
    value.setMin(state.min);
    value.setMax(state.max);
}

QString SequenceEditor::proposedSaveName() const
{
    return m_programName + QStringLiteral(".seq");
}
