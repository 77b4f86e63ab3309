// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/SequenceEditor.h"
#include "editor/SequenceExport.h"

#include "model/RunError.h"
#include "model/SequenceFile.h"

#include <QScopedValueRollback>

#include <algorithm>
#include <exception>
#include <iterator>
#include <vector>

namespace {

constexpr int ServoMax = PositionMax;
constexpr int StepSliderMaxAsCreated = 1024;
constexpr int TrimMin = -5;
constexpr int TrimMax = 5;

} // namespace

SequenceEditor::SequenceEditor(FrameComposer& composer, SequenceDocument& document, StatusLine& status, QObject* parent)
    : SequenceEditor(composer, document, &status, parent)
{
}

SequenceEditor::SequenceEditor(FrameComposer& composer, SequenceDocument& document, QObject* parent)
    : SequenceEditor(composer, document, nullptr, parent)
{
}

SequenceEditor::SequenceEditor(FrameComposer& composer, SequenceDocument& document, StatusLine* status, QObject* parent)
    : QObject(parent)
    , ScrollBar1(0, StepSliderMaxAsCreated, 0, updates(EditorSlider::Step),
          [this] {
              if (!m_restoring)
                  ScrollBar1Change();
          })
    , ScrollBar2(StepTimeMin, StepTimeMax, StepTimeMin, updates(EditorSlider::Time)) // its label shows the position
    , ScrollBar3(0, ServoMax, 0, updates(EditorSlider::ServoA), liveFrame())
    , ScrollBar4(0, ServoMax, 0, updates(EditorSlider::ServoB), liveFrame())
    , ScrollBar5(0, ServoMax, 0, updates(EditorSlider::ServoC), liveFrame())
    , ScrollBar6(0, ServoMax, 0, updates(EditorSlider::ServoD), liveFrame())
    , ScrollBar7(0, ServoMax, 0, updates(EditorSlider::ServoE), liveFrame())
    , ScrollBar8(0, ServoMax, 0, updates(EditorSlider::ServoF), liveFrame())
    , ScrollBar9(0, ServoMax, 0, updates(EditorSlider::ServoG), liveFrame())
    , ScrollBar10(0, ServoMax, 0, updates(EditorSlider::ServoH), liveFrame())
    , ScrollBar11(TrimMin, TrimMax, 0, updates(EditorSlider::Trim), liveFrame())
    , m_composer(composer)
    , m_ownStatus(status ? nullptr : std::make_unique<StatusLine>())
    , m_status(status ? *status : *m_ownStatus)
    , m_document(document)
    , m_programNameShown(document.programName())
    , m_modifiedShown(document.isModified())
{
    connect(&m_status, &StatusLine::changed, this, [this] { emit textChanged(EditorText::Status); });
    connect(&m_document, &SequenceDocument::changed, this, &SequenceEditor::followDocument);
}

// The name under "PROGRAM" is the document's; and "Zapisano do pliku …" no
// longer tells how things stand once the sequence changes.
void SequenceEditor::followDocument(const SequenceChange& change)
{
    if (change.kind != SequenceChange::Kind::Document)
        return;
    if (m_document.programName() != m_programNameShown) {
        m_programNameShown = m_document.programName();
        emit textChanged(EditorText::ProgramName);
    }
    const bool modified = m_document.isModified();
    if (modified && !m_modifiedShown)
        m_status.clear(StatusSource::Save);
    m_modifiedShown = modified;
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
        return m_document.programName();
    case EditorText::Status:
        return m_status.text();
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
        m_document.setProgramName(text); // the views hear of it from the document
        return;
    case EditorText::Status:
        break; // the status line's own
    }
    if (!slot || *slot == text)
        return;
    *slot = text;
    emit textChanged(which);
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
    m_composer.write(FrameSource::Sliders, servoPositions(), ScrollBar11.Position());
}

const TStep& SequenceEditor::step(int index) const
{
    return stepAt(index);
}

// The step slider never goes past the table; the sequence keeps any other
// road from reading or writing outside it.
const TStep& SequenceEditor::stepAt(int index) const
{
    return m_document.step(index);
}

void SequenceEditor::writeStep(int index, const TStep& value)
{
    m_document.setStep(index, value);
}

void SequenceEditor::setCurrentStep(std::int32_t index)
{
    m_document.setCurrentStep(index);
}

void SequenceEditor::setLastStep(std::int32_t index)
{
    m_document.setLastStep(index);
}

// Whatever a command did before a failure stays done, and what follows from
// the sequence (the unsaved state, the full-table message) follows it either
// way: the document works out the unsaved state once, as the command ends.
template <typename Body> void SequenceEditor::asCommand(Body&& body)
{
    std::exception_ptr failure;
    {
        // Ended in the open, not while a failure unwinds: its end tells the
        // listeners of the unsaved state.
        const SequenceDocument::Batch batch(m_document);
        try {
            body();
        } catch (...) {
            failure = std::current_exception();
        }
    }
    afterCommand();
    if (failure)
        std::rethrow_exception(failure);
}

void SequenceEditor::afterCommand()
{
    // Once "Nowy", "reset" or a load has made room, the table is no longer full.
    if (LastStep() < LastStepIndex)
        m_status.clear(StatusSource::Editor);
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
        if (CurrentStep() > LastStep())
            setLastStep(CurrentStep()); // the count label stays as it was
        const TStep shown = stepAt(position);
        ScrollBar2.setPosition(shown.Time);
        showPose(shown);
    });
}

void SequenceEditor::Button1Click()
{
    asCommand([this] {
        writeStep(CurrentStep(), stepAt(0));
        const int position = ScrollBar1.Position();
        setText(EditorText::Step, QString::number(position));
        setCurrentStep(position);
        if (CurrentStep() > LastStep())
            setLastStep(CurrentStep());
        ScrollBar2.setPosition(1);
        showPose(stepAt(0));
        setCurrentStep(0); // the next "dodaj" stores into step 0
    });
}

void SequenceEditor::Button2Click()
{
    asCommand([this] {
        stepAt(CurrentStep()); // inside the table, or nothing is stored
        const TStep current = slidersAsStep();
        writeStep(CurrentStep(), current);

        if (CurrentStep() >= LastStepIndex) {
            // The last step of the table is stored; there is no next step to move to.
            setLastStep(std::max(LastStep(), CurrentStep()));
            setText(EditorText::Step, QString::number(CurrentStep()));
            setText(EditorText::Count, QString::number(LastStep()));
            m_status.set(StatusSource::Editor, TextRecipe("StepSequence", StepSequence::TableFullSource));
            return;
        }

        writeStep(CurrentStep() + 1, current);
        if (CurrentStep() > LastStep())
            setLastStep(CurrentStep());
        setCurrentStep(CurrentStep() + 1);
        ScrollBar1.setMax(CurrentStep());
        ScrollBar1.setPosition(CurrentStep());
        setText(EditorText::Step, QString::number(CurrentStep()));
        setText(EditorText::Count, QString::number(LastStep()));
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
        m_document.markSaved(); // a sequence started anew has nothing unsaved
        // Nor is it in any file: what the status bar said of a save is over.
        m_status.clear(StatusSource::Save);
    });
    emit startedAnew();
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

// The table holds the steps from the file now: the cursors, the labels and
// the step slider follow, and the sliders show the step the editor stands
// on, so that "dodaj" stores what the user sees.
void SequenceEditor::showTakenSteps(std::span<const TStep> steps, const QString& fileName)
{
    const int last = static_cast<int>(steps.size()) - 1;
    m_document.take(steps);
    setText(EditorText::Count, QString::number(last));
    ScrollBar1.setMax(last); // moves the step slider down to it if it stood higher
    setText(EditorText::ProgramName, SequenceFile::displayName(fileName));
    ScrollBar1Change();
}

void SequenceEditor::LoadFile(const QString& fileName)
{
    asCommand([&] {
        // The whole file is read and checked first; a failure changes nothing.
        const auto read = std::make_unique<StepTable>();
        const int count = SequenceFile::load(fileName, *read);
        showTakenSteps(std::span<const TStep>(read->Steps.data(), static_cast<std::size_t>(count)), fileName);
        m_document.markSaved();
    });
    emit sequenceLoaded(fileName);
}

void SequenceEditor::ImportFile(const QString& fileName)
{
    asCommand([&] {
        // The whole file is read and checked first; a refusal changes nothing.
        const std::vector<TStep> steps = SequenceExport::importedSteps(fileName);
        showTakenSteps(steps, fileName); // the reader gives 1 to 1024 steps
        // Not a load: the sequence is still to be saved as a .seq file.
        m_document.markUnsaved(true);
    });
}

void SequenceEditor::RecoverFile(const QString& fileName, const QString& programName)
{
    asCommand([&] {
        const auto read = std::make_unique<StepTable>();
        const int count = SequenceFile::load(fileName, *read);
        showTakenSteps(std::span<const TStep>(read->Steps.data(), static_cast<std::size_t>(count)), fileName);
        setText(EditorText::ProgramName, programName);
        m_document.markUnsaved(false); // no file holds it yet
    });
}

void SequenceEditor::SaveFile(const QString& typedName)
{
    const QString fileName = SequenceFile::withSeqExtension(typedName);
    SequenceFile::save(fileName, m_document.table());
    const QString shown = SequenceFile::displayName(fileName);
    setText(EditorText::ProgramName, shown);
    m_status.set(StatusSource::Save, TextRecipe("SequenceEditor", SavedSource, { shown }));
    m_document.markSaved();
    emit sequenceSaved(fileName);
}

SequenceEditor::Snapshot SequenceEditor::snapshot() const
{
    Snapshot state;
    state.currentStep = CurrentStep();
    state.lastStep = LastStep();
    for (std::size_t k = 0; k < state.sliders.size(); ++k) {
        const SliderValue& value = slider(static_cast<EditorSlider>(k));
        state.sliders[k] = { value.Min(), value.Max(), value.Position() };
    }
    state.stepText = m_stepText;
    state.countText = m_countText;
    state.document = m_document.state();
    return state;
}

void SequenceEditor::recordChanges(SequenceJournal* journal)
{
    m_document.recordChanges(journal);
}

void SequenceEditor::restore(const Snapshot& state, const SequenceJournal& journal, Replay replay)
{
    // The unsaved state is worked out once, with the document put back.
    const SequenceDocument::Batch batch(m_document);
    // The sequence first, so that whoever hears of the cursors or sliders
    // reads the table as it will stay.
    if (replay == Replay::TakeBack)
        m_document.takeBack(journal);
    else
        m_document.makeAgain(journal);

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
    if (state.document)
        m_document.setState(*state.document);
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
    return m_document.proposedSaveName();
}

TStep SequenceEditor::slidersAsStep() const
{
    TStep step {};
    step.Time = ScrollBar2.Position();
    const ServoPositions positions = servoPositions();
    std::copy(positions.begin(), positions.end(), std::begin(step.Servo));
    return step;
}

// The ranges of the sliders that show a field: what a typed value or a
// nudge may give it.
SequenceDocument::ValueRange SequenceEditor::valueRange(int field) const
{
    const SliderValue& range = field == TimeField ? ScrollBar2 : ScrollBar3;
    return { range.Min(), range.Max() };
}

// After a list command: the count label shows LastStep, the step slider
// ranges over the rows and stands at the focus, and navigation shows the
// focused step even when the slider did not move (its record may have).
StepSelection SequenceEditor::endListCommand(StepSelection selection)
{
    const int last = std::max(LastStep(), 0);
    selection.focus = std::clamp(selection.focus, 0, last);
    setText(EditorText::Count, QString::number(LastStep()));
    ScrollBar1.setMax(last);
    if (ScrollBar1.Position() != selection.focus)
        ScrollBar1.setPosition(selection.focus);
    else
        ScrollBar1Change();
    return selection;
}

StepSelection SequenceEditor::listCommand(const std::function<StepSelection(SequenceDocument&)>& body)
{
    StepSelection selection;
    asCommand([&] {
        const std::uint64_t revision = m_document.revision();
        selection = body(m_document);
        // A command that found nothing to change (a move at the edge, a
        // value a step holds already) leaves the editor where it stands.
        if (m_document.revision() != revision)
            selection = endListCommand(selection);
    });
    return selection;
}
