// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/SequenceExport.h"
#include "editor/EditHistory.h"
#include "editor/PlaybackControl.h"
#include "editor/SequenceDocument.h"
#include "editor/SequenceEditor.h"
#include "editor/SequenceExporter.h"
#include "model/ErrorSink.h"
#include "model/FirmwareHeader.h"
#include "model/RunError.h"
#include "model/StepsCsv.h"
#include "model/TrajectoryCsv.h"
#include "support/ErrorRecorder.h"
#include "support/FileContents.h"
#include "support/FileTraps.h"
#include "support/OtherUser.h"
#include "support/PlantedFifo.h"
#include "support/RunProgram.h"
#include "support/SequenceFixtures.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>

namespace {

using SequenceExport::Format;

// The whole table (beyond LastStep too) and everything else an import may
// change: cursors, sliders, texts, the document and the unsaved state.
struct EditorState {
    QByteArray records;
    SequenceEditor::Snapshot snapshot;
    QString status;
    bool modified;
    bool operator==(const EditorState&) const = default;
};

EditorState stateOf(const SequenceEditor& editor)
{
    const StepTable& table = editor.table();
    return { QByteArray(reinterpret_cast<const char*>(table.Steps.data()), sizeof table.Steps), editor.snapshot(),
        editor.text(EditorText::Status), editor.isModified() };
}

// The records Steps[0..LastStep].
QByteArray sequenceOf(const StepTable& table)
{
    return QByteArray(reinterpret_cast<const char*>(table.Steps.data()),
        static_cast<qsizetype>(sizeof(TStep)) * (table.LastStep + 1));
}

// Every record different from extremeTable()'s, and ordinary.
StepTable otherFullTable()
{
    StepTable table;
    for (std::size_t i = 0; i < table.Steps.size(); ++i) {
        for (std::size_t k = 0; k < ServoCount; ++k)
            table.Steps[i].Servo[k] = static_cast<std::uint16_t>(100 + (i + k) % 300);
        table.Steps[i].Time = 7;
    }
    table.LastStep = LastStepIndex;
    return table;
}

class ExportTest : public ::testing::Test {
protected:
    ExportTest() { editor.FormCreate(); }

    QString path(const QString& name) const { return m_dir.filePath(name); }
    void exportTo(const QString& name, Format format)
    {
        SequenceExport::write(SequenceExport::sourceOf(editor), { path(name), format });
    }

    CommandFrame frame;

    FrameComposer composer { frame };
    SequenceDocument document;
    SequenceEditor editor { composer, document };
    EditHistory history { editor };

private:
    QTemporaryDir m_dir;
};

// ----- Steps CSV: exported and imported back.

struct RoundTripCase {
    const char* name;
    std::function<StepTable()> table;
    int step; // where the step slider stands
};

void PrintTo(const RoundTripCase& c, std::ostream* out)
{
    *out << c.name;
}

const RoundTripCase roundTripCases[] = {
    { "full_table_of_extreme_values", extremeTable, 700 },
    { "one_step", [] { return tableOf({}); }, 0 },
    { "three_steps_at_the_last",
        [] {
            return tableOf({ { 100, 2 }, { 0, 1 }, { 511, 255 } });
        },
        3 },
};

class StepsRoundTrip : public ExportTest, public ::testing::WithParamInterface<RoundTripCase> { };

// Into another editor that holds a different full table and stands at the
// same step: the records, the cursors and the step slider come out the same.
TEST_P(StepsRoundTrip, ImportGivesTheExportedTableAndCursors)
{
    const RoundTripCase& c = GetParam();
    loadTable(editor, c.table());
    editor.goToStep(c.step);
    exportTo(QStringLiteral("taniec.csv"), Format::Steps);

    CommandFrame otherFrame;

    FrameComposer otherComposer { otherFrame };
    SequenceDocument otherDocument;
    SequenceEditor other { otherComposer, otherDocument };
    EditHistory otherHistory { other };
    other.FormCreate();
    loadTable(other, otherFullTable());
    other.goToStep(c.step);
    otherHistory.importSteps(path(QStringLiteral("taniec.csv")));

    EXPECT_EQ(sequenceOf(other.table()), sequenceOf(editor.table()));
    EXPECT_EQ(other.LastStep(), editor.LastStep());
    EXPECT_EQ(other.CurrentStep(), editor.CurrentStep());
    EXPECT_EQ(other.ScrollBar1.Max(), editor.ScrollBar1.Max());
    EXPECT_EQ(other.ScrollBar1.Position(), editor.ScrollBar1.Position());
    EXPECT_EQ(other.text(EditorText::Count), editor.text(EditorText::Count));
    EXPECT_EQ(other.text(EditorText::ProgramName), "taniec.csv");
    EXPECT_TRUE(other.isModified()) << "no .seq file holds it yet";
    // The records after the file's last one keep what they held.
    if (editor.LastStep() < LastStepIndex) {
        EXPECT_EQ(other.step(LastStepIndex).Time, 7);
    }
}

INSTANTIATE_TEST_SUITE_P(Export, StepsRoundTrip, ::testing::ValuesIn(roundTripCases),
    [](const auto& info) { return std::string(info.param.name); });

// ----- The trajectory: what the playback sends, tick by tick.

struct TrajectoryCase {
    const char* name;
    std::function<StepTable()> table;
};

void PrintTo(const TrajectoryCase& c, std::ostream* out)
{
    *out << c.name;
}

StepTable allChannelsDown()
{
    StepTable table;
    for (std::size_t k = 0; k < ServoCount; ++k) {
        table.Steps[0].Servo[k] = static_cast<std::uint16_t>(511 - 37 * k);
        table.Steps[1].Servo[k] = static_cast<std::uint16_t>(3 * k);
    }
    table.Steps[1].Time = 3;
    table.Steps[2] = table.Steps[0];
    table.Steps[2].Time = 1;
    table.LastStep = 2;
    return table;
}

const TrajectoryCase trajectoryCases[] = {
    { "two_moves",
        [] {
            return tableOf({ { 100, 2 }, { 0, 2 } });
        } },
    { "jump_first",
        [] {
            return tableOf({ { 100, 1 }, { 300, 3 } });
        } },
    // The move after a jump lasts 20 ticks and adds increments left over.
    { "move_after_a_jump",
        [] {
            return tableOf({ { 200, 3 }, { 100, 1 }, { 400, 2 }, { 50, 4 } });
        } },
    // The increments into a step of time 0 fail; the playback goes on.
    { "zero_time",
        [] {
            return tableOf({ { 100, 2 }, { 50, 0 }, { 200, 3 } });
        } },
    { "all_channels_and_a_jump_back", allChannelsDown },
    // 9,650 ticks: the rows are worked out a few thousand at a time.
    { "long_moves",
        [] {
            return tableOf({ { 100, 255 }, { 0, 255 }, { 511, 200 }, { 7, 1 } });
        } },
    // Step times whose tick counts wrap to 4 and to a negative count, and a
    // negative time: each such move lasts as long as the engine makes it.
    { "times_that_wrap",
        [] {
            return tableOf({ { 100, 3 }, { 50, 429'496'730 }, { 300, 214'748'365 }, { 20, -7 }, { 400, 2 } });
        } },
};

// The trajectory CSV of the editor's sequence as the playback window plays
// it: "START" and "start", then its timer to "Koniec".
QByteArray playedTrajectory(SequenceEditor& editor, FrameComposer& composer)
{
    ErrorRecorder errors; // a step time of 0 shows its error box and plays on
    PlaybackControl playback { editor, composer };
    bool started = false;
    ErrorSink::guard([&] { started = playback.START(); }); // as the button does
    EXPECT_TRUE(started || !errors.messages().isEmpty());
    playback.Button1Click();
    QByteArray expected = QByteArray(TrajectoryCsv::Header) + "\r\n";
    int tick = 0;
    while (playback.Timer1.Enabled() && tick < 100'000) {
        const int step = playback.state().PlayStep; // what the step label shows during the tick
        playback.Timer1.OnTimer();
        ++tick;
        expected += QByteArray::number(tick) + ';' + QByteArray::number(tick * 50) + ';' + QByteArray::number(step);
        for (const std::uint16_t position : playback.state().PlayPos)
            expected += ';' + QByteArray::number(position);
        expected += "\r\n";
    }
    EXPECT_EQ(playback.stepText(), PlaybackControl::EndText);
    return expected;
}

class TrajectoryExport : public ExportTest, public ::testing::WithParamInterface<TrajectoryCase> { };

TEST_P(TrajectoryExport, EqualsThePlaybackTickByTick)
{
    loadTable(editor, GetParam().table());
    exportTo(QStringLiteral("przebieg.csv"), Format::Trajectory);
    EXPECT_EQ(readAll(path(QStringLiteral("przebieg.csv"))), playedTrajectory(editor, composer));
}

// Random sequences with jumps (first, in a row, before moves), step times of
// 0, negative ones, ones whose tick counts wrap to a few ticks or below zero,
// moves of up to 2550 ticks, and positions of the sliders' range and of the
// whole 16 bits.
TEST_F(ExportTest, RandomSequencesEqualThePlaybackTickByTick)
{
    std::mt19937 random(20261215);
    const auto uniform = [&random](std::int32_t low, std::int32_t high) {
        return std::uniform_int_distribution<std::int32_t>(low, high)(random);
    };
    const auto anyTime = [&]() -> std::int32_t {
        switch (uniform(0, 9)) {
        case 0:
        case 1:
            return 1;
        case 2:
            return 0;
        case 3:
            return uniform(0, 3) == 0 ? INT32_MIN : -uniform(1, 300);
        case 4:
            return 429'496'729 + uniform(0, 3); // times ten: -6, 4, 14, 24 ticks
        case 5:
            return uniform(200, 255);
        default:
            return uniform(2, 20);
        }
    };
    for (int run = 0; run < 40; ++run) {
        SCOPED_TRACE(testing::Message() << "run " << run);
        StepTable table;
        table.LastStep = uniform(1, run % 8 == 0 ? 40 : 8);
        const int highest = run % 2 == 0 ? 65535 : 511;
        for (int index = 0; index <= table.LastStep; ++index) {
            TStep& step = table.Steps[static_cast<std::size_t>(index)];
            for (std::uint16_t& servo : step.Servo)
                servo = static_cast<std::uint16_t>(uniform(0, highest));
            step.Time = anyTime();
        }
        loadTable(editor, table);
        exportTo(QStringLiteral("przebieg.csv"), Format::Trajectory);
        ASSERT_EQ(readAll(path(QStringLiteral("przebieg.csv"))), playedTrajectory(editor, composer));
    }
}

INSTANTIATE_TEST_SUITE_P(Export, TrajectoryExport, ::testing::ValuesIn(trajectoryCases),
    [](const auto& info) { return std::string(info.param.name); });

// ----- The C header for the firmware.

TEST_F(ExportTest, FirmwareHeaderIsNamedAfterTheProgramAndCompiles)
{
    const StepTable table = extremeTable();
    loadTable(editor, table); // the program name is now "sekwencja.seq"
    exportTo(QStringLiteral("sekwencja.h"), Format::FirmwareHeader);
    const QByteArray header = readAll(path(QStringLiteral("sekwencja.h")));
    EXPECT_EQ(header, FirmwareHeader::encode(table, StepCapacity, QStringLiteral("sekwencja.seq")));
    // Its names are the program name's, as `kinetar export` makes them from the file's.
    EXPECT_TRUE(header.contains("#define SEKWENCJA_STEP_COUNT 1024\n"));
    EXPECT_TRUE(header.contains("#ifndef SEKWENCJA_SEQ_H\n"));
    EXPECT_TRUE(header.contains("const uint16_t sekwencja_positions[SEKWENCJA_STEP_COUNT][8]"));

    const QString compiler = QStringLiteral(KINETAR_C_COMPILER);
    if (compiler.isEmpty())
        GTEST_SKIP() << "no C compiler was found when the build was configured";
    writeAll(path(QStringLiteral("firmware.c")), "#include \"sekwencja.h\"\n");
    const ProgramResult built
        = runProgram(compiler, StrictC99 + QStringList { "-c", "firmware.c" }, QFileInfo(path("firmware.c")).path());
    EXPECT_TRUE(built.finished && built.exitCode == 0) << built.output.toStdString();
}

// A sequence of no steps has no C arrays to give; the old file stays.
TEST_F(ExportTest, AnEmptySequenceIsNoHeaderAndLeavesTheOldFile)
{
    SequenceExport::Source source = SequenceExport::sourceOf(editor);
    source.table.LastStep = -1;
    const QString target = path(QStringLiteral("stary.h"));
    writeAll(target, "stary");
    EXPECT_THROW(SequenceExport::write(source, { target, Format::FirmwareHeader }), RunError);
    EXPECT_EQ(readAll(target), "stary");
    EXPECT_EQ(QDir(QFileInfo(target).path()).entryList(QDir::Files | QDir::Hidden), QStringList { "stary.h" });
}

// ----- The name and the format the dialog's answer stands for.

struct TargetCase {
    const char* typed;
    Format filtered;
    const char* fileName;
    Format format;
};

TEST(ExportTarget, TheNamesExtensionDecidesWhereItNamesAFormat)
{
    const TargetCase cases[] = {
        { "taniec", Format::Steps, "taniec.csv", Format::Steps },
        { "taniec", Format::Trajectory, "taniec.csv", Format::Trajectory },
        { "taniec", Format::FirmwareHeader, "taniec.h", Format::FirmwareHeader },
        { "taniec.CSV", Format::Trajectory, "taniec.CSV", Format::Trajectory },
        { "taniec.csv", Format::FirmwareHeader, "taniec.csv", Format::Steps },
        { "taniec.h", Format::Steps, "taniec.h", Format::FirmwareHeader },
        { "taniec.seq", Format::Steps, "taniec.seq.csv", Format::Steps },
        { "kat.h/taniec", Format::Trajectory, "kat.h/taniec.csv", Format::Trajectory },
    };
    for (const TargetCase& c : cases) {
        const SequenceExport::Target target = SequenceExport::targetFor(QString::fromUtf8(c.typed), c.filtered);
        EXPECT_EQ(target.fileName, QString::fromUtf8(c.fileName)) << c.typed;
        EXPECT_EQ(target.format, c.format) << c.typed;
    }
    EXPECT_EQ(SequenceExport::proposedName(QStringLiteral(" nowy "), Format::FirmwareHeader), "nowy.h");
    EXPECT_EQ(SequenceExport::proposedName(QStringLiteral("taniec.seq"), Format::Trajectory), "taniec.csv");
    EXPECT_EQ(SequenceExport::proposedName(QStringLiteral(".seq"), Format::Steps), "sekwencja.csv");
}

// ----- Imports that are refused: nothing changes, the history included.

// Puts what the case imports at the path; the guard it returns undoes it.
using ImportTrap = std::function<std::shared_ptr<void>(const QString& file)>;

struct RefusedImport {
    const char* name;
    const char* message;
    ImportTrap plant;
};

void PrintTo(const RefusedImport& c, std::ostream* out)
{
    *out << c.name;
}

const QByteArray HeaderLine = QByteArray(StepsCsv::Header) + "\r\n";

ImportTrap fileOf(const QByteArray& bytes)
{
    return [bytes](const QString& file) -> std::shared_ptr<void> {
        writeAll(file, bytes);
        return {};
    };
}

QByteArray rows(int count)
{
    QByteArray text = HeaderLine;
    for (int step = 0; step < count; ++step)
        text += QByteArray::number(step) + ";1;2;3;4;5;6;7;8;9\r\n";
    return text;
}

const RefusedImport refusedImports[] = {
    { "wrong_column_count", "Wiersz 3, pole „czas”: brak pola (pól w wierszu: 9 zamiast 10)",
        fileOf(HeaderLine + "0;1;2;3;4;5;6;7;8;9\r\n1;1;2;3;4;5;6;7;8\r\n") },
    { "letter_in_a_number", "Wiersz 2, pole „C”: „5x” nie jest liczbą",
        fileOf(HeaderLine + "0;1;2;5x;4;5;6;7;8;9\r\n") },
    { "position_out_of_range", "Wiersz 3, pole „H”: „65536” poza zakresem 0…65535",
        fileOf(HeaderLine + "0;1;2;3;4;5;6;7;8;9\r\n1;1;2;3;4;5;6;7;65536;9\r\n") },
    { "no_rows", "Wiersz 2, pole „krok”: brak kroków, plik ma tylko nagłówek", fileOf(HeaderLine) },
    { "1025_rows", "Wiersz 1026, pole „krok”: więcej niż 1024 kroki", fileOf(rows(1025)) },
    { "empty_file", "Wiersz 1, pole „krok”: plik jest pusty, nie ma w nim kroków", fileOf({}) },
    { "fifo", "Nie można zaimportować pliku zly.csv: to nie jest zwykły plik (urządzenie, potok lub gniazdo)",
        [](const QString& file) -> std::shared_ptr<void> { return std::make_shared<PlantedFifo>(file); } },
    { "directory", "Nie można zaimportować pliku zly.csv: to jest folder",
        [](const QString& file) -> std::shared_ptr<void> {
            QDir().mkdir(file);
            return {};
        } },
    { "missing", "Nie można zaimportować pliku zly.csv: nie ma takiego pliku ani folderu",
        [](const QString&) -> std::shared_ptr<void> { return {}; } },
};

class ImportRefusals : public ExportTest, public ::testing::WithParamInterface<RefusedImport> { };

TEST_P(ImportRefusals, ChangeNothingAndNameTheLineAndField)
{
    const RefusedImport& c = GetParam();
    loadTable(editor, tableOf({ { 100, 2 }, { 200, 3 } }));
    history.dodaj();
    const QString file = path(QStringLiteral("zly.csv"));
    const std::shared_ptr<void> planted = c.plant(file);
    const EditorState before = stateOf(editor);

    ErrorRecorder errors;
    ErrorSink::guard([&] { history.importSteps(file); });
    EXPECT_EQ(errors.messages(), QStringList { QString::fromUtf8(c.message) });
    EXPECT_TRUE(stateOf(editor) == before);
    EXPECT_EQ(history.stack().count(), 1);
    EXPECT_EQ(history.stack().undoText(), "dodaj");
    if (std::string(c.name) == "fifo") {
        EXPECT_FALSE(static_cast<const PlantedFifo*>(planted.get())->readerWasStuck());
    }
}

INSTANTIATE_TEST_SUITE_P(Import, ImportRefusals, ::testing::ValuesIn(refusedImports),
    [](const auto& info) { return std::string(info.param.name); });

// ----- Exports that fail: the old file stays, the error is shown.

// Makes writing beside target fail, with an old file at target; the guard it
// returns undoes it. A reason in skip skips the case.
using ExportTrap = std::function<std::shared_ptr<void>(const QString& target, QString& skip)>;

const QByteArray OldFile = "stary plik";

// The old file, then the directory bound read-only.
std::shared_ptr<void> readOnlyDirectoryWithOldFile(const QString& target, QString& skip)
{
    writeAll(target, OldFile);
    auto trap = std::make_shared<ReadOnlyDirectory>(QFileInfo(target).path());
    skip = trap->skipReason();
    return trap;
}

// A filesystem of 16 KiB, then the old file in it.
std::shared_ptr<void> fullDiskWithOldFile(const QString& target, QString& skip)
{
    auto trap = std::make_shared<TinyFilesystem>(QFileInfo(target).path(), "16k");
    skip = trap->skipReason();
    if (skip.isEmpty())
        writeAll(target, OldFile);
    return trap;
}

// The old file beside the target's folder, and a link to it in its place that
// another user planted: the folder is shared, as /tmp is.
std::shared_ptr<void> plantedLinkToOldFile(const QString& target, QString& skip)
{
    if (!canRunAsOtherUser()) {
        skip = QStringLiteral("planting a link as another user needs root");
        return {};
    }
    const QString directory = QFileInfo(target).path();
    const QString ours = directory + QStringLiteral("/../nasz.plik");
    writeAll(ours, OldFile);
    QFile::setPermissions(directory + QStringLiteral("/.."),
        QFile::permissions(directory + QStringLiteral("/..")) | QFile::ReadOther | QFile::ExeOther);
    ::chmod(QFile::encodeName(directory).constData(), 01777);
    const std::string planted
        = plantLinkAsOtherUser(QFile::encodeName(ours).toStdString(), QFile::encodeName(target).toStdString());
    if (!planted.empty())
        skip = QString::fromStdString(planted);
    return {};
}

// The old file without any write permission.
std::shared_ptr<void> readOnlyOldFile(const QString& target, QString&)
{
    writeAll(target, OldFile);
    ::chmod(QFile::encodeName(target).constData(), 0444);
    return {};
}

struct FailedExport {
    const char* name;
    Format format;
    const char* message; // %1: the target
    ExportTrap trap;
};

void PrintTo(const FailedExport& c, std::ostream* out)
{
    *out << c.name;
}

// A tiny filesystem holds the old file but not the new one of a full table.
const char* const AccessDenied
    = "Nie można wyeksportować do pliku stary.plik: brak dostępu (brak uprawnień albo nośnik tylko do odczytu)";
const char* const DiskFull = "Nie można wyeksportować do pliku stary.plik: brak miejsca na dysku";
const FailedExport failedExports[] = {
    { "steps_into_a_read_only_directory", Format::Steps, AccessDenied, readOnlyDirectoryWithOldFile },
    { "trajectory_into_a_read_only_directory", Format::Trajectory, AccessDenied, readOnlyDirectoryWithOldFile },
    { "header_into_a_read_only_directory", Format::FirmwareHeader, AccessDenied, readOnlyDirectoryWithOldFile },
    { "steps_on_a_full_disk", Format::Steps, DiskFull, fullDiskWithOldFile },
    { "trajectory_on_a_full_disk", Format::Trajectory, DiskFull, fullDiskWithOldFile },
    { "header_on_a_full_disk", Format::FirmwareHeader, DiskFull, fullDiskWithOldFile },
    { "trajectory_through_a_link_planted_in_a_shared_folder", Format::Trajectory,
        "Odmowa zapisu: dowiązanie symboliczne „%1” w folderze wspólnym (z bitem sticky) należy do innego "
        "użytkownika; dowiązanie i plik, na który wskazuje, zostają bez zmian",
        plantedLinkToOldFile },
    // Root too, who could write it.
    { "steps_over_a_read_only_file", Format::Steps, AccessDenied, readOnlyOldFile },
};

class ExportFailures : public ExportTest, public ::testing::WithParamInterface<FailedExport> { };

TEST_P(ExportFailures, LeaveTheOldFileAndReportTheReason)
{
    const FailedExport& c = GetParam();
    StepTable table = extremeTable();
    for (TStep& step : table.Steps)
        step.Time = 3; // a run of some 30,000 ticks
    loadTable(editor, table);
    const QString directory = path(QStringLiteral("cel"));
    const QString target = directory + QStringLiteral("/stary.plik");
    QDir().mkpath(directory);
    QString skip;
    const std::shared_ptr<void> trap = c.trap(target, skip);
    if (!skip.isEmpty())
        GTEST_SKIP() << skip.toStdString();
    editor.status().set(StatusSource::Link, QStringLiteral("przedtem"));

    ErrorRecorder errors;
    SequenceExporter exporter(editor);
    QSignalSpy finished(&exporter, &SequenceExporter::finished);
    exporter.start({ target, c.format });
    ASSERT_TRUE(finished.wait(60'000));
    EXPECT_FALSE(finished.front().front().toBool());
    EXPECT_EQ(errors.messages(), QStringList { QString::fromUtf8(c.message).replace(QStringLiteral("%1"), target) });
    EXPECT_EQ(editor.text(EditorText::Status), "przedtem") << "the status bar gets back its text";
    EXPECT_EQ(readAll(target), OldFile);
    EXPECT_EQ(QDir(directory).entryList(QDir::Files | QDir::Hidden), QStringList { "stary.plik" })
        << "no temporary file is left";
}

INSTANTIATE_TEST_SUITE_P(Export, ExportFailures, ::testing::ValuesIn(failedExports),
    [](const auto& info) { return std::string(info.param.name); });

// "Zapisano do pliku …" goes with the first change after the save, also
// while the export's progress stands over it: the failed export then leaves
// the field empty, not naming a file that no longer holds the sequence.
TEST_F(ExportTest, ASavedTextEndedDuringAnExportStaysGoneAfterItFails)
{
    loadTable(editor, tableOf({ { 100, 2 } }));
    editor.SaveFile(path(QStringLiteral("taniec.seq")));
    ErrorRecorder errors;
    SequenceExporter exporter(editor);
    QSignalSpy finished(&exporter, &SequenceExporter::finished);
    exporter.start({ path(QStringLiteral("brak/taniec.csv")), Format::Steps });
    ASSERT_EQ(editor.text(EditorText::Status), QString::fromUtf8("Eksport do pliku taniec.csv…"));
    history.dodaj();
    ASSERT_TRUE(finished.wait(60'000));
    EXPECT_EQ(errors.messages().size(), 1);
    EXPECT_EQ(editor.text(EditorText::Status), "");
}

// The exporter gives the header the channels' names it was told of (the
// profile's); the steps table keeps its header whatever they are.
TEST_F(ExportTest, TheHeaderNamesTheChannelsTheExporterWasGiven)
{
    loadTable(editor, tableOf({ { 100, 2 } }));
    std::array<QString, ServoCount> names;
    names[1] = QStringLiteral("prawe ramię");
    SequenceExporter exporter(editor);
    exporter.setChannelNames(names);
    QSignalSpy finished(&exporter, &SequenceExporter::finished);
    for (const auto& [name, format] :
        { std::pair { "taniec.h", Format::FirmwareHeader }, { "taniec.csv", Format::Steps } }) {
        exporter.start({ path(QString::fromLatin1(name)), format });
        ASSERT_TRUE(finished.wait(60'000));
    }
    const QByteArray header = readAll(path(QStringLiteral("taniec.h")));
    EXPECT_TRUE(header.contains(QStringLiteral(" * Channel B: prawe ramię\n").toUtf8()))
        << header.left(300).toStdString();
    EXPECT_FALSE(header.contains(" * Channel A"));
    EXPECT_TRUE(readAll(path(QStringLiteral("taniec.csv"))).startsWith("krok;A;B;C;D;E;F;G;H;czas\r\n"));
}

// Names that lead nowhere an export can write: the reason in Polish, and
// nothing made or changed there.
struct RefusedTarget {
    const char* name;
    const char* target; // in the test's folder
    std::function<std::shared_ptr<void>(const QString& target)> plant;
    const char* message;
};

void PrintTo(const RefusedTarget& c, std::ostream* out)
{
    *out << c.name;
}

const RefusedTarget refusedTargets[] = {
    { "folder", "taniec.csv",
        [](const QString& target) -> std::shared_ptr<void> {
            QDir().mkdir(target);
            return {};
        },
        "Nie można wyeksportować do pliku taniec.csv: to jest folder" },
    { "missing_folder", "brak/taniec.csv", [](const QString&) -> std::shared_ptr<void> { return {}; },
        "Nie można wyeksportować do pliku taniec.csv: nie ma takiego pliku ani folderu" },
    { "fifo", "taniec.csv",
        [](const QString& target) -> std::shared_ptr<void> { return std::make_shared<PlantedFifo>(target); },
        "Nie można wyeksportować do pliku taniec.csv: to nie jest zwykły plik (urządzenie, potok lub gniazdo)" },
};

class ExportRefusals : public ExportTest, public ::testing::WithParamInterface<RefusedTarget> { };

TEST_P(ExportRefusals, SayWhyInPolish)
{
    const RefusedTarget& c = GetParam();
    loadTable(editor, tableOf({ { 100, 2 } }));
    const QString target = path(QString::fromUtf8(c.target));
    const std::shared_ptr<void> planted = c.plant(target);
    const QStringList before = QDir(path({})).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    ErrorRecorder errors;
    SequenceExporter exporter(editor);
    QSignalSpy finished(&exporter, &SequenceExporter::finished);
    exporter.start({ target, Format::Steps });
    ASSERT_TRUE(finished.wait(60'000));
    EXPECT_EQ(errors.messages(), QStringList { QString::fromUtf8(c.message) });
    EXPECT_EQ(QDir(path({})).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
}

INSTANTIATE_TEST_SUITE_P(Export, ExportRefusals, ::testing::ValuesIn(refusedTargets),
    [](const auto& info) { return std::string(info.param.name); });

// ----- The export on its own thread.

TEST_F(ExportTest, TheStatusBarFollowsTheExportToItsEnd)
{
    loadTable(editor, tableOf({ { 100, 255 }, { 0, 255 }, { 511, 255 } }));
    QStringList shown;
    QObject::connect(&editor, &SequenceEditor::textChanged, &editor, [&](EditorText which) {
        if (which == EditorText::Status)
            shown.append(editor.text(EditorText::Status));
    });
    SequenceExporter exporter(editor);
    QSignalSpy running(&exporter, &SequenceExporter::runningChanged);
    QSignalSpy finished(&exporter, &SequenceExporter::finished);
    exporter.start({ path(QStringLiteral("taniec.csv")), Format::Trajectory });
    EXPECT_TRUE(exporter.isRunning());
    ASSERT_TRUE(finished.wait(60'000));
    EXPECT_TRUE(finished.front().front().toBool());
    EXPECT_FALSE(exporter.isRunning());
    EXPECT_EQ(running.size(), 2);

    ASSERT_GE(shown.size(), 2);
    EXPECT_EQ(shown.front(), QString::fromUtf8("Eksport do pliku taniec.csv…"));
    EXPECT_EQ(shown.back(), "Wyeksportowano do pliku taniec.csv");
    for (qsizetype k = 1; k + 1 < shown.size(); ++k)
        EXPECT_TRUE(shown[k].startsWith(QStringLiteral("Eksport do pliku taniec.csv: "))) << shown[k].toStdString();
    // 5100 + 2550 + 2550 ticks and the header.
    EXPECT_EQ(readAll(path(QStringLiteral("taniec.csv"))).count('\n'), 10'201);
}

// The sequence is copied when the export starts; edits made meanwhile stay
// out of the file. A second export while one runs is refused, and ending the
// program (the exporter goes) stops the first without a half file.
TEST_F(ExportTest, OneExportAtATimeAndNoHalfFileWhenTheProgramEnds)
{
    StepTable table = extremeTable();
    for (TStep& step : table.Steps)
        step.Time = 255; // the longest run the sliders make: 2.6 million ticks
    loadTable(editor, table);
    const QString target = path(QStringLiteral("dlugi.csv"));
    writeAll(target, "stary");
    {
        auto exporter = std::make_unique<SequenceExporter>(editor);
        exporter->start({ target, Format::Trajectory });
        try {
            exporter->start({ path(QStringLiteral("drugi.h")), Format::FirmwareHeader });
            ADD_FAILURE() << "a second export started";
        } catch (const RunError& refusal) {
            EXPECT_EQ(QString::fromUtf8(refusal.what()), QString::fromUtf8("Eksport do pliku dlugi.csv jeszcze trwa"));
        }
        EXPECT_TRUE(exporter->isRunning());
    }
    EXPECT_EQ(readAll(target), "stary");
    EXPECT_EQ(QDir(QFileInfo(target).path()).entryList(QDir::Files | QDir::Hidden), QStringList { "dlugi.csv" });
}

TEST_F(ExportTest, EditsAfterTheStartStayOutOfTheFile)
{
    loadTable(editor, tableOf({ { 100, 2 } }));
    const QByteArray expected = StepsCsv::encode(editor.table(), 2);
    SequenceExporter exporter(editor);
    QSignalSpy finished(&exporter, &SequenceExporter::finished);
    exporter.start({ path(QStringLiteral("kroki.csv")), Format::Steps });
    editor.ScrollBar3.setPosition(300);
    history.dodaj();
    ASSERT_TRUE(finished.wait(60'000));
    EXPECT_EQ(readAll(path(QStringLiteral("kroki.csv"))), expected);
}

} // namespace
