// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/SequenceEditor.h"
#include "editor/SequenceExport.h"

#include "model/RunError.h"
#include "model/SequenceFile.h"
#include "model/StepsCsv.h"

#include <QScopedValueRollback>

#include <algorithm>
#include <iterator>
#include <vector>

namespace {

constexpr int ServoMax = PositionMax;
constexpr int StepSliderMaxAsCreated = 1024;
constexpr int TrimMin = -5;
constexpr int TrimMax = 5;

} // namespace

SequenceEditor::SequenceEditor(FrameComposer& composer, StatusLine& status, QObject* parent)
    : SequenceEditor(composer, &status, parent)
{
}

SequenceEditor::SequenceEditor(FrameComposer& composer, QObject* parent)
    : SequenceEditor(composer, nullptr, parent)
{
}

SequenceEditor::SequenceEditor(FrameComposer& composer, StatusLine* status, QObject* parent)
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
{
    connect(&m_status, &StatusLine::changed, this, [this] { emit textChanged(EditorText::Status); });
    connect(&m_sequence, &StepSequence::stepsChanged, this, &SequenceEditor::stepsChanged);
    connect(&m_sequence, &StepSequence::currentStepChanged, this, &SequenceEditor::cursorsChanged);
    // Rows inserted or removed move LastStep.
    connect(&m_sequence, &StepSequence::stepsInserted, this, &SequenceEditor::cursorsChanged);
    connect(&m_sequence, &StepSequence::stepsRemoved, this, &SequenceEditor::cursorsChanged);
    // A move of rows changes no cursor and no count, yet the sequence all the same.
    connect(&m_sequence, &StepSequence::stepsChanged, this, &SequenceEditor::sequenceChanged);
    connect(&m_sequence, &StepSequence::stepsInserted, this, &SequenceEditor::sequenceChanged);
    connect(&m_sequence, &StepSequence::stepsRemoved, this, &SequenceEditor::sequenceChanged);
    connect(&m_sequence, &StepSequence::stepMoved, this, &SequenceEditor::sequenceChanged);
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
        slot = &m_programName;
        break;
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
    return m_sequence.step(index);
}

void SequenceEditor::writeStep(int index, const TStep& value)
{
    m_sequence.setStep(index, value);
}

void SequenceEditor::setCurrentStep(std::int32_t index)
{
    m_sequence.setCurrentStep(index);
}

void SequenceEditor::setLastStep(std::int32_t index)
{
    m_sequence.setLastStep(index);
}

QByteArray SequenceEditor::sequenceBytes() const
{
    return SequenceFile::encode(m_sequence.table(), m_sequence.rowCount());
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
    if (m_modified)
        m_status.clear(StatusSource::Save);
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
            m_status.set(StatusSource::Editor, TableFullMessage);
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
        m_imported = false;
        markSaved(); // a sequence started anew has nothing unsaved
        // Nor is it in any file: what the status bar said of a save is over.
        m_status.clear(StatusSource::Save);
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

// The table holds the steps from the file now: the cursors, the labels and
// the step slider follow, and the sliders show the step the editor stands
// on, so that "dodaj" stores what the user sees.
void SequenceEditor::showTakenSteps(std::span<const TStep> steps, const QString& fileName)
{
    const int last = static_cast<int>(steps.size()) - 1;
    m_sequence.take(steps);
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
        m_imported = false;
        markSaved();
    });
}

void SequenceEditor::ImportFile(const QString& fileName)
{
    asCommand([&] {
        // The whole file is read and checked first; a refusal changes nothing.
        const std::vector<TStep> steps = SequenceExport::importedSteps(fileName);
        showTakenSteps(steps, fileName); // the reader gives 1 to 1024 steps
        // Not a load: the sequence is still to be saved as a .seq file.
        m_savedSequence.reset();
        m_imported = true;
    });
}

void SequenceEditor::RecoverFile(const QString& fileName, const QString& programName)
{
    asCommand([&] {
        const auto read = std::make_unique<StepTable>();
        const int count = SequenceFile::load(fileName, *read);
        showTakenSteps(std::span<const TStep>(read->Steps.data(), static_cast<std::size_t>(count)), fileName);
        setText(EditorText::ProgramName, programName);
        m_savedSequence.reset(); // no file holds it yet
        m_imported = false;
    });
}

void SequenceEditor::SaveFile(const QString& typedName)
{
    const QString fileName = SequenceFile::withSeqExtension(typedName);
    SequenceFile::save(fileName, m_sequence.table());
    const QString shown = SequenceFile::displayName(fileName);
    setText(EditorText::ProgramName, shown);
    m_status.set(StatusSource::Save, SavedMessage + shown);
    m_imported = false;
    markSaved();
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
    state.document = Document { m_programName, m_savedSequence, m_imported };
    return state;
}

void SequenceEditor::recordChanges(SequenceJournal* journal)
{
    m_sequence.setJournal(journal);
}

void SequenceEditor::restore(const Snapshot& state, const SequenceJournal& journal, Replay replay)
{
    // The sequence first, so that whoever hears of the cursors or sliders
    // reads the table as it will stay.
    if (replay == Replay::TakeBack)
        journal.undo(m_sequence);
    else
        journal.redo(m_sequence);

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
        m_imported = state.document->imported;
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
    if (!m_imported)
        return SequenceFile::withSeqExtension(m_programName);
    // "taniec.csv" is saved as "taniec.seq", not "taniec.csv.seq"; a name
    // that is all extension (".csv") keeps it.
    QString base = m_programName;
    const qsizetype dot = base.lastIndexOf(u'.');
    if (dot > 0)
        base.truncate(dot);
    return SequenceFile::withSeqExtension(base);
}

TStep SequenceEditor::slidersAsStep() const
{
    TStep step {};
    step.Time = ScrollBar2.Position();
    const ServoPositions positions = servoPositions();
    std::copy(positions.begin(), positions.end(), std::begin(step.Servo));
    return step;
}

// The rows asked for, each once, in order; any that is no row is refused.
std::vector<int> SequenceEditor::rowsOf(std::vector<int> rows) const
{
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    if (!rows.empty() && (rows.front() < 0 || rows.back() >= m_sequence.rowCount()))
        throw RunError("Range check error");
    return rows;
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

template <typename Body> StepSelection SequenceEditor::asListCommand(Body&& body)
{
    StepSelection selection;
    asCommand([&] {
        const std::uint64_t revision = m_sequence.revision();
        selection = body();
        // A command that found nothing to change (a move at the edge, a
        // value a step holds already) leaves the editor where it stands.
        if (m_sequence.revision() != revision)
            selection = endListCommand(selection);
    });
    return selection;
}

StepSelection SequenceEditor::insertStep(int row)
{
    return asListCommand([&] {
        const TStep pose = slidersAsStep();
        m_sequence.insertSteps(row, std::span<const TStep>(&pose, 1));
        return StepSelection { { row }, row };
    });
}

StepSelection SequenceEditor::insertStep(int row, const TStep& step)
{
    return asListCommand([&] {
        m_sequence.insertSteps(row, std::span<const TStep>(&step, 1));
        return StepSelection { { row }, row };
    });
}

StepSelection SequenceEditor::storeSliders(int row)
{
    return asListCommand([&] {
        rowsOf({ row });
        writeStep(row, slidersAsStep());
        return StepSelection { { row }, row };
    });
}

StepSelection SequenceEditor::duplicateSteps(std::vector<int> rows)
{
    return asListCommand([&] {
        rows = rowsOf(std::move(rows));
        if (rows.empty())
            return StepSelection { {}, CurrentStep() };
        std::vector<TStep> copies;
        copies.reserve(rows.size());
        for (const int row : rows)
            copies.push_back(stepAt(row));
        const int first = rows.back() + 1;
        m_sequence.insertSteps(first, copies);
        StepSelection selection { {}, first };
        for (int k = 0; k < static_cast<int>(copies.size()); ++k)
            selection.rows.push_back(first + k);
        return selection;
    });
}

StepSelection SequenceEditor::removeSteps(std::vector<int> rows)
{
    return asListCommand([&] {
        rows = rowsOf(std::move(rows));
        if (rows.empty())
            return StepSelection { {}, CurrentStep() };
        if (static_cast<int>(rows.size()) >= m_sequence.rowCount())
            throw RunError(LastStepStaysMessage.toStdString());
        // Runs of adjacent rows, the last first, so the rows before them keep their numbers.
        for (std::size_t end = rows.size(); end > 0;) {
            std::size_t begin = end - 1;
            while (begin > 0 && rows[begin - 1] == rows[begin] - 1)
                --begin;
            m_sequence.removeSteps(rows[begin], static_cast<int>(end - begin));
            end = begin;
        }
        const int focus = std::min(rows.front(), m_sequence.rowCount() - 1);
        return StepSelection { { focus }, focus };
    });
}

StepSelection SequenceEditor::moveSteps(std::vector<int> rows, int by, int focus)
{
    return asListCommand([&] {
        rows = rowsOf(std::move(rows));
        if (rows.empty() || (by != -1 && by != 1))
            return StepSelection { rows, focus };
        if ((by < 0 && rows.front() == 0) || (by > 0 && rows.back() == m_sequence.rowCount() - 1))
            return StepSelection { rows, focus }; // a run at the edge: nothing moves
        const bool focusMoves = std::binary_search(rows.begin(), rows.end(), focus);
        // Each run of adjacent rows passes its neighbour: the neighbour goes
        // round it. Upwards the first run first, downwards the last first.
        const auto moveRun = [&](std::size_t begin, std::size_t end) {
            if (by < 0)
                m_sequence.moveStep(rows[begin] - 1, rows[end - 1]);
            else
                m_sequence.moveStep(rows[end - 1] + 1, rows[begin]);
        };
        std::vector<std::pair<std::size_t, std::size_t>> runs;
        for (std::size_t begin = 0; begin < rows.size();) {
            std::size_t end = begin + 1;
            while (end < rows.size() && rows[end] == rows[end - 1] + 1)
                ++end;
            runs.emplace_back(begin, end);
            begin = end;
        }
        if (by < 0)
            for (const auto& [begin, end] : runs)
                moveRun(begin, end);
        else
            for (auto run = runs.rbegin(); run != runs.rend(); ++run)
                moveRun(run->first, run->second);
        for (int& row : rows)
            row += by;
        return StepSelection { rows, focusMoves ? focus + by : focus };
    });
}

QByteArray SequenceEditor::copySteps(std::vector<int> rows) const
{
    return StepsCsv::encodeRows(m_sequence.table(), rowsOf(std::move(rows)));
}

StepSelection SequenceEditor::pasteSteps(int row, const QByteArray& text)
{
    return asListCommand([&] {
        // Read and checked whole before anything changes.
        const std::vector<TStep> steps = StepsCsv::decode(text, StepsCsv::StepNumbers::Ignored);
        m_sequence.insertSteps(row, steps);
        StepSelection selection { {}, row };
        for (int k = 0; k < static_cast<int>(steps.size()); ++k)
            selection.rows.push_back(row + k);
        return selection;
    });
}

StepSelection SequenceEditor::setStepValues(std::vector<int> rows, int field, int value, int focus)
{
    return asListCommand([&] {
        rows = rowsOf(std::move(rows));
        const SliderValue& range = field == TimeField ? ScrollBar2 : ScrollBar3;
        if (field < 0 || field > TimeField || value < range.Min() || value > range.Max())
            throw RunError("Range check error");
        for (const int row : rows) {
            TStep changed = stepAt(row);
            if (field == TimeField)
                changed.Time = value;
            else
                changed.Servo[field] = static_cast<std::uint16_t>(value);
            writeStep(row, changed);
        }
        return StepSelection { rows, focus };
    });
}

StepSelection SequenceEditor::nudgeStepValues(std::vector<int> rows, int field, int by, int focus)
{
    return asListCommand([&] {
        rows = rowsOf(std::move(rows));
        if (field < 0 || field > TimeField)
            throw RunError("Range check error");
        const SliderValue& range = field == TimeField ? ScrollBar2 : ScrollBar3;
        for (const int row : rows) {
            TStep changed = stepAt(row);
            const std::int64_t old = field == TimeField ? std::int64_t { changed.Time } : changed.Servo[field];
            std::int64_t value = std::clamp<std::int64_t>(old + by, range.Min(), range.Max());
            if ((by > 0 && value < old) || (by < 0 && value > old))
                value = old; // beyond the range already: a nudge never jumps across it
            if (field == TimeField)
                changed.Time = static_cast<std::int32_t>(value);
            else
                changed.Servo[field] = static_cast<std::uint16_t>(value);
            writeStep(row, changed);
        }
        return StepSelection { rows, focus };
    });
}

StepSelection SequenceEditor::setStepFieldValues(
    const std::vector<int>& rows, int field, const std::vector<int>& values, int focus)
{
    return asListCommand([&] {
        if (field < 0 || field > TimeField || rows.size() != values.size())
            throw RunError("Range check error");
        rowsOf(rows); // every one a row
        for (std::size_t i = 0; i < rows.size(); ++i) {
            TStep changed = stepAt(rows[i]);
            const int value = values[i];
            // The caller keeps the values within what it allows; a position
            // is still one the record can hold.
            if (field != TimeField && (value < 0 || value > 0xFFFF))
                throw RunError("Range check error");
            if (field == TimeField)
                changed.Time = static_cast<std::int32_t>(value);
            else
                changed.Servo[field] = static_cast<std::uint16_t>(value);
            writeStep(rows[i], changed);
        }
        std::vector<int> selected = rows;
        std::sort(selected.begin(), selected.end());
        return StepSelection { selected, focus };
    });
}

StepSelection SequenceEditor::splitMove(int row, const ServoPositions& pose, int firstTime, int secondTime)
{
    return asListCommand([&] {
        rowsOf({ row });
        if (row < 1)
            throw RunError("Range check error"); // nothing moves into step 0
        TStep added {};
        std::copy(pose.begin(), pose.end(), std::begin(added.Servo));
        added.Time = firstTime;
        m_sequence.insertSteps(row, std::span<const TStep>(&added, 1));
        TStep after = stepAt(row + 1);
        after.Time = secondTime;
        writeStep(row + 1, after);
        return StepSelection { { row }, row };
    });
}
