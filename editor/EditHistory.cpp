// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/EditHistory.h"

#include "editor/EditCommand.h"
#include "editor/MusicTrack.h"
#include "model/SequenceFile.h"
#include "model/ShowableText.h"
#include "model/TextRecipe.h"

#include <QCoreApplication>
#include <QScopeGuard>

#include <algorithm>
#include <exception>
#include <memory>
#include <span>
#include <utility>

namespace {

// The history keeps each command under its Polish name, the source that
// shownName() translates whenever a menu shows it.
QString commandName(const char* source)
{
    // The literals hold Polish letters in UTF-8, and shownName() turns the name back into the same
    // bytes to look up its translation, so a name must stay exactly as its source is written.
    return QString::fromUtf8(source);
}

// A command that changes the sequence whole: the song that goes with the
// sequence is put back with it. Only a song's state is kept (its file's
// name, not its samples): a song undone back is decoded again.
class WholeSequenceCommand final : public EditCommand {
public:
    // The base gets no body of its own: this class overrides run() and keeps the body here, so
    // that the song's state can be read on either side of it.
    WholeSequenceCommand(SequenceEditor& editor, MusicTrack& music, const QString& text, Body body)
        : EditCommand(editor, text)
        , m_music(music)
        , m_body(std::move(body))
    {
    }

    // A command that left the sequence alone but changed the song still counts, and so becomes an
    // undo step.
    bool changedAnything() const override { return EditCommand::changedAnything() || m_songBefore != m_songAfter; }

    void undo() override
    {
        EditCommand::undo();
        // When the command did not change the song, undo leaves the music alone, so a song is not
        // decoded again for nothing.
        if (m_songBefore != m_songAfter)
            m_music.restore(m_songBefore);
    }

    void redo() override
    {
        EditCommand::redo();
        // The exchange gives false on the redo that QUndoStack makes at the push, when the song is
        // already as the command left it, and true on each later one. The base keeps a flag of the
        // same kind, but it is private there.
        if (std::exchange(m_done, true) && m_songBefore != m_songAfter)
            m_music.restore(m_songAfter);
    }

private:
    void run() override
    {
        m_songBefore = m_music.state();
        // A guard rather than a line after the call, so that the song's state is noted even when
        // the body throws; a load that fails halfway can then still be undone with its song.
        const auto noted = qScopeGuard([this] { m_songAfter = m_music.state(); });
        // The body is moved out before it is called, so it and what it captured are gone once it
        // ends. The base clears only its own body, not this one.
        std::exchange(m_body, nullptr)();
    }

    MusicTrack& m_music;
    Body m_body;
    MusicTrack::State m_songBefore;
    MusicTrack::State m_songAfter;
    bool m_done = false; // the stack's first redo finds the command done
};

QString fileCommand(const QString& verb, const QString& fileName)
{
    // A file name goes into a menu item's caption: characters that cannot be
    // shown (a line break would cut the caption short) become replacement marks.
    return verb + showableText(SequenceFile::displayName(fileName));
}

} // namespace

QString EditHistory::shownName(const QString& command)
{
    // A file's commands carry the file's name, which stays as it is.
    for (const char* verb : { FileLoadSource, FileImportSource }) {
        // For "wczytanie taniec.seq" the prefix is "wczytanie " with its space, 10 characters, and
        // what follows, "taniec.seq", is put into the translated pattern. This needs "%1" to stand
        // at the end of both sources, and load() and importSteps() to build their names from the
        // same prefix.
        const QString prefix = QString::fromUtf8(verb).chopped(2); // without "%1"
        if (command.startsWith(prefix))
            return TextRecipe("EditHistory", verb, { command.mid(prefix.size()) }).text();
    }
    // With no translation for the name, translate() gives back the source, so the Polish name is
    // shown.
    return QCoreApplication::translate("EditHistory", command.toUtf8().constData());
}

EditHistory::EditHistory(SequenceEditor& editor)
    : m_editor(editor)
{
    // QUndoStack takes a new limit only while it is empty, so it is set here, before any command
    // can be pushed.
    m_stack.setUndoLimit(UndoLimit);
}

// A failure is held back until the command has been dealt with: what it changed before failing
// must be on the stack before the caller hears of it.
void EditHistory::execute(std::unique_ptr<EditCommand> command)
{
    std::exception_ptr failure;
    try {
        command->perform();
    } catch (...) {
        failure = std::current_exception();
    }
    // push() takes ownership, calls redo() at once and may merge the command into the one below
    // and delete it, so the command must not be touched afterwards. One that changed nothing is
    // never pushed: it is destroyed here, and the steps waiting to be redone stay.
    if (command->changedAnything())
        m_stack.push(command.release());
    if (failure)
        std::rethrow_exception(failure);
}

void EditHistory::run(const QString& text, std::function<void()> body)
{
    execute(std::make_unique<EditCommand>(m_editor, text, std::move(body)));
}

void EditHistory::runWhole(const QString& text, std::function<void()> body)
{
    // Until followMusic() has been called there is no song to keep, and the command is an ordinary
    // one.
    if (m_music == nullptr)
        return run(text, std::move(body));
    execute(std::make_unique<WholeSequenceCommand>(m_editor, *m_music, text, std::move(body)));
}

StepSelection EditHistory::listCommand(const QString& text, const std::function<StepSelection(SequenceDocument&)>& body)
{
    StepSelection selection;
    // Capturing locals by reference works because the body runs before run() returns and is
    // dropped right after, never called by undo or redo. If it throws, the exception leaves from
    // here and no selection is returned.
    run(text, [&] { selection = m_editor.listCommand(body); });
    return selection;
}

void EditHistory::dodaj()
{
    run(commandName(QT_TRANSLATE_NOOP("EditHistory", "dodaj")), [this] { m_editor.Button2Click(); });
}

void EditHistory::zapetl()
{
    run(commandName(QT_TRANSLATE_NOOP("EditHistory", "zapętl")), [this] { m_editor.Button1Click(); });
}

void EditHistory::reset()
{
    // This goes through run(), not runWhole(), so the song's state is not kept with this step.
    run(commandName(QT_TRANSLATE_NOOP("EditHistory", "reset")), [this] { m_editor.button3Click(); });
}

void EditHistory::nowy()
{
    runWhole(commandName(QT_TRANSLATE_NOOP("EditHistory", "Nowy")), [this] { m_editor.nowy1Click(); });
}

void EditHistory::load(const QString& fileName)
{
    // The cleaned name goes into the caption only; the file is opened by the name as given.
    runWhole(fileCommand(QString::fromUtf8(FileLoadSource).chopped(2), fileName),
        [this, fileName] { m_editor.LoadFile(fileName); });
}

void EditHistory::importSteps(const QString& fileName)
{
    runWhole(fileCommand(QString::fromUtf8(FileImportSource).chopped(2), fileName),
        [this, fileName] { m_editor.ImportFile(fileName); });
}

StepSelection EditHistory::insertStep(int row)
{
    return listCommand(commandName(QT_TRANSLATE_NOOP("EditHistory", "Wstaw krok")), [&](SequenceDocument& document) {
        // The sliders are read inside the command, as they stand when it runs.
        const TStep pose = m_editor.slidersAsStep();
        return document.insertSteps(row, std::span<const TStep>(&pose, 1));
    });
}

StepSelection EditHistory::insertStep(int row, const TStep& step)
{
    return listCommand(commandName(QT_TRANSLATE_NOOP("EditHistory", "Wstaw krok")),
        [&](SequenceDocument& document) { return document.insertSteps(row, std::span<const TStep>(&step, 1)); });
}

StepSelection EditHistory::storeSliders(int row)
{
    return listCommand(commandName(QT_TRANSLATE_NOOP("EditHistory", "Zapisz suwaki w kroku")),
        [&](SequenceDocument& document) { return document.replaceStep(row, m_editor.slidersAsStep()); });
}

StepSelection EditHistory::duplicateSteps(const std::vector<int>& rows)
{
    return listCommand(commandName(QT_TRANSLATE_NOOP("EditHistory", "Powiel")),
        [&](SequenceDocument& document) { return document.duplicateSteps(rows); });
}

StepSelection EditHistory::removeSteps(const std::vector<int>& rows)
{
    return listCommand(commandName(QT_TRANSLATE_NOOP("EditHistory", "Usuń")),
        [&](SequenceDocument& document) { return document.removeSteps(rows); });
}

StepSelection EditHistory::moveSteps(const std::vector<int>& rows, int by, int focus)
{
    // The sign of `by` picks the name: -1 gives "W górę", 1 gives "W dół".
    return listCommand(by < 0 ? commandName(QT_TRANSLATE_NOOP("EditHistory", "W górę"))
                              : commandName(QT_TRANSLATE_NOOP("EditHistory", "W dół")),
        [&](SequenceDocument& document) { return document.moveSteps(rows, by, focus); });
}

StepSelection EditHistory::cutSteps(const std::vector<int>& rows)
{
    // The same removal as "Usuń"; only the name of the undo step differs.
    return listCommand(commandName(QT_TRANSLATE_NOOP("EditHistory", "Wytnij")),
        [&](SequenceDocument& document) { return document.removeSteps(rows); });
}

StepSelection EditHistory::pasteSteps(int row, const QByteArray& text)
{
    return listCommand(commandName(QT_TRANSLATE_NOOP("EditHistory", "Wklej")),
        [&](SequenceDocument& document) { return document.pasteSteps(row, text); });
}

StepSelection EditHistory::pasteStepsAfter(int row, const QByteArray& text)
{
    // pasteSteps() puts the steps before the row it is given, so to paste after row 4 it is given
    // row 5.
    return listCommand(commandName(QT_TRANSLATE_NOOP("EditHistory", "Wklej za")),
        [&](SequenceDocument& document) { return document.pasteSteps(row + 1, text); });
}

StepSelection EditHistory::setStepValues(const std::vector<int>& rows, int field, int value, int focus)
{
    return listCommand(commandName(QT_TRANSLATE_NOOP("EditHistory", "Zmień wartość")), [&](SequenceDocument& document) {
        return document.setStepValues(rows, field, value, m_editor.valueRange(field), focus);
    });
}

StepSelection EditHistory::nudgeStepValues(const std::vector<int>& rows, int field, int by, int focus)
{
    StepSelection selection;
    auto command
        = std::make_unique<EditCommand>(m_editor, commandName(QT_TRANSLATE_NOOP("EditHistory", "Zmień wartość")), [&] {
              selection = m_editor.listCommand([&](SequenceDocument& document) {
                  return document.nudgeStepValues(rows, field, by, m_editor.valueRange(field), focus);
              });
          });
    // Sorted and without repeats, the key is the same however the rows were chosen: rows 5, 3, 3
    // with field 2 give 3, 5, 2. The nudge itself still gets the rows as they came.
    std::vector<int> cells = rows;
    std::sort(cells.begin(), cells.end());
    cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
    cells.push_back(field); // the field after the rows: the same rows of another field are other cells
    // The key has to be set before execute(): perform() keeps the document for later comparison
    // only when a merge kind is set, and push() asks for the kind to decide on merging.
    command->setMergeKey(NudgeMerge, std::move(cells));
    execute(std::move(command));
    return selection;
}

StepSelection EditHistory::dragStepValues(
    const std::vector<int>& rows, int field, const std::vector<int>& values, int focus, int drag)
{
    StepSelection selection;
    auto command
        = std::make_unique<EditCommand>(m_editor, commandName(QT_TRANSLATE_NOOP("EditHistory", "przeciągnij")), [&] {
              selection = m_editor.listCommand(
                  [&](SequenceDocument& document) { return document.setStepFieldValues(rows, field, values, focus); });
          });
    // The rows stay in the order given, so motions merge only when each brings them in that same
    // order. Rows 3 and 5, field 2 and drag 7 make the key 3, 5, 2, 7; drag 8 ends it differently
    // and starts a new undo step.
    std::vector<int> cells = rows;
    cells.push_back(field);
    cells.push_back(drag); // another drag of the same cells is another step
    command->setMergeKey(DragMerge, std::move(cells));
    execute(std::move(command));
    return selection;
}

StepSelection EditHistory::splitMove(int row, const ServoPositions& pose, int firstTime, int secondTime)
{
    return listCommand(commandName(QT_TRANSLATE_NOOP("EditHistory", "Podziel ruch")),
        [&](SequenceDocument& document) { return document.splitMove(row, pose, firstTime, secondTime); });
}

void EditHistory::undo()
{
    // QUndoStack does nothing here when no step is left to take back, so callers need not check
    // first.
    m_stack.undo();
}

void EditHistory::redo()
{
    m_stack.redo();
}

StepSelection EditHistory::mirrorSteps(const std::vector<int>& rows, const RobotProfile& profile, int focus)
{
    return listCommand(commandName(QT_TRANSLATE_NOOP("EditHistory", "Odbij lewo↔prawo")),
        [&](SequenceDocument& document) { return document.mirrorSteps(rows, profile, focus); });
}

StepSelection EditHistory::copySide(
    const std::vector<int>& rows, SequenceDocument::Side from, const RobotProfile& profile, int focus)
{
    // The name follows the side copied from: Left gives the left-to-right name, and the other side
    // the right-to-left one.
    return listCommand(from == SequenceDocument::Side::Left
            ? commandName(QT_TRANSLATE_NOOP("EditHistory", "Kopiuj lewą stronę na prawą"))
            : commandName(QT_TRANSLATE_NOOP("EditHistory", "Kopiuj prawą stronę na lewą")),
        [&](SequenceDocument& document) { return document.copySide(rows, from, profile, focus); });
}

StepSelection EditHistory::shiftSideHalfCycle(const std::vector<int>& rows, const RobotProfile& profile, int focus)
{
    return listCommand(commandName(QT_TRANSLATE_NOOP("EditHistory", "Przesuń stronę o pół cyklu")),
        [&](SequenceDocument& document) { return document.shiftSideHalfCycle(rows, profile, focus); });
}

StepSelection EditHistory::insertPose(int row, const ServoPositions& pose)
{
    return listCommand(commandName(QT_TRANSLATE_NOOP("EditHistory", "Wstaw pozę")), [&](SequenceDocument& document) {
        const int last = document.rowCount() - 1;
        // With 10 rows, row 3 takes the time of step 3, while row 10, after the last, takes that
        // of step 9. Only the lookup is clamped; the pose is inserted at `row` as given. The clamp
        // needs `last` to be at least 0, so the document must hold a step.
        const std::int32_t time = document.step(std::clamp(row, 0, last)).Time;
        return document.insertPose(row, pose, time);
    });
}

StepSelection EditHistory::applyPose(
    const std::vector<int>& rows, const ServoPositions& pose, unsigned channels, const RobotProfile& profile, int focus)
{
    return listCommand(commandName(QT_TRANSLATE_NOOP("EditHistory", "Nałóż pozę na grupę")),
        [&](SequenceDocument& document) { return document.applyPose(rows, pose, channels, profile, focus); });
}
