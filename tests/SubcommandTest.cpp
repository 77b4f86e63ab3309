// SPDX-License-Identifier: GPL-3.0-or-later
// `kinetar export|import|info|check|ports` in a child process, each against
// the program's own function for the same thing on the same file.
#include "RobotSimulator.h"
#include "editor/Config.h"
#include "editor/SequenceExport.h"
#include "editor/ServoGuard.h"
#include "link/ListedPorts.h"
#include "model/FirmwareHeader.h"
#include "model/RunError.h"
#include "model/SequenceFile.h"
#include "model/StepsCsv.h"
#include "playback/Trajectory.h"
#include "support/FileContents.h"
#include "support/KinetarProcess.h"
#include "support/PlantedFifo.h"
#include "support/RunProgram.h"
#include "support/SequenceFixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace {

std::string text(const QByteArray& bytes)
{
    return bytes.toStdString();
}

// The reason "Otwórz" gives for a file, as its error box shows it.
std::string loadFailure(const QString& path)
{
    StepTable table;
    try {
        SequenceFile::load(path, table);
    } catch (const RunError& failure) {
        return failure.what();
    }
    return {};
}

// A small sequence with something of everything: a move, a jump, a step
// time that stops the playback, a position the frame cannot carry.
StepTable mixedTable()
{
    return sequenceOf({
        { { 10, 20, 30, 40, 50, 60, 70, 80 }, 0 },
        { { 100, 20, 30, 40, 50, 60, 70, 80 }, 2 },
        { { 100, 300, 30, 40, 50, 60, 70, 80 }, 1 },
        { { 100, 300, 30, 40, 50, 60, 70, 80 }, 3 },
        { { 140, 310, 30, 600, 50, 60, 70, 80 }, 0 },
        { { 150, 310, 30, 40, 50, 60, 70, 80 }, 4 },
    });
}

class Folder {
public:
    Folder() { EXPECT_TRUE(m_dir.isValid()); }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QString save(const QString& name, const StepTable& table) const
    {
        SequenceFile::save(path(name), table);
        return path(name);
    }
    QString write(const QString& name, const QByteArray& bytes) const
    {
        writeAll(path(name), bytes);
        return path(name);
    }

private:
    QTemporaryDir m_dir;
};

} // namespace

// A wrong command line: status 2, one line that starts with the command and
// says what is wrong, then the usage and where to read more; nothing else.
TEST(Subcommands, UsageErrorsGiveOneLineAndTheUsage)
{
    const struct {
        QStringList arguments;
        const char* reason;
    } cases[] = {
        { { "export", "a.seq" }, "--format is missing" },
        { { "export", "--format", "csv", "a.seq" }, "--format must be steps, trajectory or header, not 'csv'" },
        { { "export", "--format", "steps" }, "the file to read is missing" },
        { { "export", "--format", "steps", "a.seq", "b.seq" }, "it reads one file; 2 were given" },
        { { "export", "--format", "header", "--name", "2x", "a.seq" }, "--name must be a C identifier" },
        { { "export", "--format", "header", "--name", "a-b", "a.seq" }, "--name must be a C identifier" },
        { { "export", "--format", "steps", "--name", "ab", "a.seq" }, "it goes with --format header" },
        { { "export", "--format", "steps", "-o", "", "a.seq" }, "the output file name is empty" },
        { { "export", "--format" }, "Missing value after '--format'." },
        { { "import", "a.csv" }, "-o is missing" },
        { { "info", "--verbose", "a.seq" }, "Unknown option 'verbose'." },
        { { "info", "" }, "the file name is empty" },
        { { "check", "--max-change", "0", "a.seq" }, "--max-change must be a whole number from 1 to 511, not '0'" },
        { { "check", "--max-change", "x", "a.seq" }, "not 'x'" },
        { { "play", "a.seq" }, "--port is missing" },
        { { "play", "a.seq", "--port", "/dev/null", "--speed", "30" }, "--speed must be 100, 50, 25 or 10, not '30'" },
        { { "play", "a.seq", "--port", "/dev/null", "--from", "-1" }, "--from must be a step number from 0 to 1023" },
        { { "play", "a.seq", "--port", "/dev/null", "--from", "1024" }, "--from must be a step number" },
        { { "ports", "a.seq" }, "it takes no file; 'a.seq' was given" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const KinetarRun run = runKinetar(c.arguments);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.standardOutput.isEmpty()) << text(run.standardOutput);
        const QList<QByteArray> lines = run.standardError.split('\n');
        ASSERT_EQ(lines.size(), 4) << text(run.standardError); // three lines and the end
        const QByteArray command = "kinetar " + c.arguments.front().toUtf8();
        EXPECT_TRUE(lines[0].startsWith(command + ": ")) << text(lines[0]);
        EXPECT_TRUE(lines[0].contains(c.reason)) << text(lines[0]);
        EXPECT_TRUE(lines[1].startsWith("Usage: " + command)) << text(lines[1]);
        EXPECT_EQ(lines[2], "Try '" + command + " --help' for more information.");
    }
}

TEST(Subcommands, EachAnswersHelpAndTheProgramNamesThem)
{
    for (const char* command : { "export", "import", "info", "check", "play", "ports", "beats" }) {
        SCOPED_TRACE(command);
        const KinetarRun run = runKinetar({ QString::fromLatin1(command), QStringLiteral("--help") });
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_TRUE(run.standardOutput.startsWith("Usage: kinetar " + QByteArray(command))) << text(run.standardOutput);
        EXPECT_TRUE(run.standardError.isEmpty()) << text(run.standardError);
    }
    const KinetarRun program = runKinetar({ QStringLiteral("--help") });
    EXPECT_EQ(program.exitCode, 0);
    EXPECT_TRUE(program.standardOutput.contains("kinetar export, import, info, check, play, ports\nand beats"))
        << text(program.standardOutput);
}

struct ExportCase {
    const char* name;
    StepTable (*table)();
    const char* fileName;
};

void PrintTo(const ExportCase& c, std::ostream* out)
{
    *out << c.name;
}

class ExportOfFile : public ::testing::TestWithParam<ExportCase> { };

// Every format, to standard output and to a file, byte for byte what
// "Eksportuj…" writes for the same sequence loaded by "Otwórz".
TEST_P(ExportOfFile, WritesTheDialogsBytes)
{
    const ExportCase& c = GetParam();
    const Folder folder;
    const QString file = folder.save(QString::fromUtf8(c.fileName), c.table());
    StepTable loaded;
    loaded.LastStep = SequenceFile::load(file, loaded) - 1;
    const SequenceExport::Source source { loaded, SequenceFile::displayName(file), {}, {} };

    const struct {
        const char* argument;
        SequenceExport::Format format;
    } formats[] = {
        { "steps", SequenceExport::Format::Steps },
        { "trajectory", SequenceExport::Format::Trajectory },
        { "header", SequenceExport::Format::FirmwareHeader },
    };
    for (const auto& format : formats) {
        SCOPED_TRACE(format.argument);
        const QString expectedFile = folder.path(QStringLiteral("expected-") + QLatin1String(format.argument));
        std::string refusal; // a run too long to write is refused before any byte
        try {
            SequenceExport::write(source, { expectedFile, format.format });
        } catch (const RunError& failure) {
            refusal = failure.what();
        }
        const QByteArray expected = refusal.empty() ? readAll(expectedFile) : QByteArray();
        const int status = refusal.empty() ? 0 : 1;
        const std::string message = refusal.empty() ? "" : "kinetar export: " + refusal + "\n";

        const KinetarRun toOutput = runKinetar({ "export", "--format", format.argument, file });
        ASSERT_TRUE(toOutput.finished);
        EXPECT_EQ(toOutput.exitCode, status) << text(toOutput.standardError);
        EXPECT_EQ(text(toOutput.standardError), message);
        EXPECT_TRUE(toOutput.standardOutput == expected) << "standard output differs";

        const QString written = folder.path(QStringLiteral("written-") + QLatin1String(format.argument));
        const KinetarRun toFile = runKinetar({ "export", "--format", format.argument, file, "-o", written });
        EXPECT_EQ(toFile.exitCode, status) << text(toFile.standardError);
        EXPECT_EQ(text(toFile.standardError), message);
        EXPECT_TRUE(toFile.standardOutput.isEmpty());
        EXPECT_EQ(QFileInfo::exists(written), refusal.empty());
        EXPECT_TRUE(readAll(written) == (refusal.empty() ? expected : QByteArray("<unreadable>")))
            << "the file differs";
    }
}

INSTANTIATE_TEST_SUITE_P(Files, ExportOfFile,
    ::testing::Values(ExportCase { "DocsLikeMixed", mixedTable, "taniec.seq" },
        ExportCase { "OneStep",
            [] {
                return sequenceOf({ { { 1, 2, 3, 4, 5, 6, 7, 8 }, 9 } });
            },
            "jeden krok.seq" },
        ExportCase { "Extremes", extremeTable, "2024 żółw.seq" }),
    [](const auto& info) { return std::string(info.param.name); });

// A file "Otwórz" refuses is refused with the same reason by every command
// that reads one, and no output is created or touched.
TEST(Subcommands, RefuseWhatTheProgramRefusesAndLeaveTheOutputAlone)
{
    const Folder folder;
    StepTable full;
    full.LastStep = LastStepIndex;
    const QByteArray fullBytes = SequenceFile::encode(full, StepCapacity);
    const QString tooLong
        = folder.write(QStringLiteral("1025.seq"), fullBytes + fullBytes.left(SequenceFile::RecordSize));
    const QString partial
        = folder.write(QStringLiteral("partial.seq"), fullBytes.left(SequenceFile::RecordSize * 3 + 7));
    const QString empty = folder.write(QStringLiteral("empty.seq"), {});
    QDir(folder.path({})).mkdir(QStringLiteral("folder.seq"));
    const PlantedFifo fifo(folder.path(QStringLiteral("fifo.seq")));
    ASSERT_TRUE(fifo.created());
    const QString kept = folder.write(QStringLiteral("kept.csv"), "what was there\n");

    for (const QString& file :
        { tooLong, partial, empty, folder.path(QStringLiteral("folder.seq")), folder.path(QStringLiteral("fifo.seq")),
            folder.path(QStringLiteral("missing.seq")), QStringLiteral("/dev/null") }) {
        const std::string reason = loadFailure(file);
        SCOPED_TRACE(QFileInfo(file).fileName().toStdString() + ": " + reason);
        ASSERT_FALSE(reason.empty());
        const QList<QStringList> commands = {
            { "export", "--format", "trajectory", file, "-o", folder.path(QStringLiteral("new.csv")) },
            { "export", "--format", "steps", file, "-o", kept },
            { "info", file },
            { "check", file },
            { "play", file, "--port", folder.path(QStringLiteral("no-port")) },
        };
        for (const QStringList& arguments : commands) {
            SCOPED_TRACE(arguments.front().toStdString());
            const KinetarRun run = runKinetar(arguments);
            ASSERT_TRUE(run.finished);
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_TRUE(run.standardOutput.isEmpty()) << text(run.standardOutput);
            EXPECT_EQ(text(run.standardError),
                "kinetar " + arguments.front().toStdString() + ": " + file.toStdString() + ": " + reason + "\n");
        }
        EXPECT_FALSE(fifo.readerWasStuck());
        EXPECT_FALSE(QFileInfo::exists(folder.path(QStringLiteral("new.csv"))));
        EXPECT_EQ(readAll(kept), "what was there\n");
    }
}

// The importer's rules and texts: what it takes becomes the .seq file that
// "Zapisz" writes for those steps; what it refuses writes nothing.
TEST(Subcommands, ImportTakesAndRefusesAsTheImporter)
{
    const struct {
        const char* name;
        QByteArray csv;
    } cases[] = {
        { "Written", StepsCsv::encode(mixedTable(), 6) },
        { "CommasQuotesAndCrlf", "0,\"1\",2,3,4,5,6,7,8,0\r\n1, 9 ,9,9,9,9,9,9,9,3\r\n" },
        { "NotANumber", "krok;A;B;C;D;E;F;G;H;czas\n0;0;5x;0;0;0;0;0;0;0\n" },
        { "StepsOutOfOrder", "0;0;0;0;0;0;0;0;0;0\n2;0;0;0;0;0;0;0;0;0\n" },
        { "Empty", "" },
        { "TooBig", QByteArray(StepsCsv::MaxFileSize + 1, '0') },
        { "Folder", {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Folder folder;
        const QString csv = folder.path(QStringLiteral("taniec.csv"));
        if (std::string(c.name) == "Folder")
            QDir(folder.path({})).mkdir(QStringLiteral("taniec.csv"));
        else
            folder.write(QStringLiteral("taniec.csv"), c.csv);
        const QString output = folder.path(QStringLiteral("taniec.seq"));
        std::string refusal;
        QByteArray expected;
        try {
            const std::vector<TStep> steps = SequenceExport::importedSteps(csv);
            StepTable table;
            std::copy(steps.begin(), steps.end(), table.Steps.begin());
            expected = SequenceFile::encode(table, static_cast<int>(steps.size()));
        } catch (const RunError& failure) {
            refusal = failure.what();
        }
        const KinetarRun run = runKinetar({ "import", csv, "-o", output });
        ASSERT_TRUE(run.finished);
        if (refusal.empty()) {
            EXPECT_EQ(run.exitCode, 0) << text(run.standardError);
            EXPECT_TRUE(readAll(output) == expected);
        } else {
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_EQ(text(run.standardError), "kinetar import: " + refusal + "\n");
            EXPECT_FALSE(QFileInfo::exists(output));
        }
    }
}

// A standard output that takes nothing (a full disk) fails each command
// that writes there, and says so, however the bytes go out.
TEST(Subcommands, AFullStandardOutputIsToldAndFails)
{
    const Folder folder;
    const QString file = folder.save(QStringLiteral("taniec.seq"), mixedTable());
    const QString csv = folder.write(QStringLiteral("taniec.csv"), StepsCsv::encode(mixedTable(), 6));
    for (const QStringList& arguments :
        { QStringList { "export", "--format", "steps", file }, QStringList { "export", "--format", "header", file },
            QStringList { "info", file }, QStringList { "import", csv, "-o", "-" } }) {
        SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
        QProcess process;
        process.setStandardOutputFile(QStringLiteral("/dev/full"));
        process.start(QStringLiteral(KINETAR_PROGRAM), arguments);
        ASSERT_TRUE(process.waitForFinished(60'000));
        EXPECT_EQ(process.exitCode(), 1);
        EXPECT_EQ(process.readAllStandardError().toStdString(),
            "kinetar " + arguments.front().toStdString() + ": cannot write to standard output: " + std::strerror(ENOSPC)
                + "\n");
    }
}

// The run as the sequence view counts it, and its failures where they are.
TEST(Subcommands, InfoTellsTheRunAsTheViewCountsIt)
{
    const Folder folder;
    const StepTable table = mixedTable();
    const QString file = folder.save(QStringLiteral("taniec.seq"), table);
    Trajectory run(table);
    ASSERT_EQ(run.failures().size(), 1u);
    const Trajectory::Failure failure = run.failures().front();

    const KinetarRun info = runKinetar({ "info", file });
    ASSERT_TRUE(info.finished);
    EXPECT_EQ(info.exitCode, 0) << text(info.standardError);
    EXPECT_EQ(text(info.standardOutput),
        "steps: 6\nLastStep: 5\n"
        "ticks: "
            + std::to_string(run.tickCount())
            + "\n"
              "length: "
            + QString::number(run.seconds(), 'f', 2).toStdString()
            + " s\n"
              "error: tick "
            + std::to_string(failure.tick) + ", step 4: Floating point division by zero\n");

    const KinetarRun clean = runKinetar({ "info", folder.save(QStringLiteral("czysty.seq"), tableOf({ { 5, 2 } })) });
    EXPECT_EQ(text(clean.standardOutput), "steps: 2\nLastStep: 1\nticks: 40\nlength: 2.00 s\nerrors: none\n");
}

TEST(Subcommands, CheckTellsWhatWouldSurpriseTheRobot)
{
    const Folder folder;
    StepTable table = mixedTable();
    table.Steps[5].Time = 300'000'000; // 3,000,000,000 ticks do not fit
    table.Steps[3].Time = 300'000'000; // but after a jump a step lasts 20 ticks whatever its time
    const QString file = folder.save(QStringLiteral("taniec.seq"), table);

    const KinetarRun found = runKinetar({ "check", file, "--max-change", "100" });
    ASSERT_TRUE(found.finished);
    EXPECT_EQ(found.exitCode, 1);
    // After the jump into step 2 the engine moves B on by the jump's
    // increment and takes it back at the move's end; the time 0 of step 4
    // makes the move a jump.
    EXPECT_EQ(text(found.standardOutput),
        "step 2: B changes by 280 in one tick, more than 100\n"
        "step 3: B changes by 532 in one tick, more than 100\n"
        "step 3: B reaches 832 on the way, beyond 0-511\n"
        "step 4: time 0 stops the playback (\"Floating point division by zero\")\n"
        "step 4: D = 600 is beyond 0-511; the robot gets 88\n"
        "step 4: D changes by 560 in one tick, more than 100\n"
        "step 5: time 300000000 makes 3000000000 ticks, which wrap to -1294967296\n"
        "step 5: D changes by 560 in one tick, more than 100\n");
    EXPECT_TRUE(found.standardError.isEmpty()) << text(found.standardError);

    // 2 a tick: within the guard's 32 at first, beyond a largest change of 1
    // given or kept in the settings as the window program keeps it.
    const QString smooth = folder.save(QStringLiteral("gladki.seq"), tableOf({ { 80, 2 } }));
    const KinetarRun quiet = runKinetar({ "check", smooth });
    EXPECT_EQ(quiet.exitCode, 0);
    EXPECT_TRUE(quiet.standardOutput.isEmpty()) << text(quiet.standardOutput);
    const char* const tooFast = "step 1: A changes by 2 in one tick, more than 1\n";
    EXPECT_EQ(text(runKinetar({ "check", smooth, "--max-change", "1" }).standardOutput), tooFast);
    QSettings(QStringLiteral("Kinetar"), QStringLiteral("Kinetar")).setValue(Config::MaxChange.name, 1);
    const KinetarRun kept = runKinetar({ "check", smooth });
    EXPECT_EQ(kept.exitCode, 1);
    EXPECT_EQ(text(kept.standardOutput), tooFast);
    EXPECT_EQ(text(runKinetar({ "check", smooth, "--max-change", "2" }).standardOutput), "");
    QSettings(QStringLiteral("Kinetar"), QStringLiteral("Kinetar")).remove(Config::MaxChange.name);

    // Step times from a file may make billions of ticks: the check goes
    // through them all the same, and finds the middle of a long move that
    // goes one further than its usual change now and then (65535 in 20,000
    // ticks: 3 or 4 a tick).
    const QString longRun
        = folder.save(QStringLiteral("dlugi.seq"), tableOf({ { 0, 2 }, { 65535, 2000 }, { 0, 200'000'000 } }));
    const KinetarRun through = runKinetar({ "check", longRun, "--max-change", "3" });
    ASSERT_TRUE(through.finished);
    EXPECT_EQ(through.exitCode, 1);
    EXPECT_TRUE(through.standardOutput.contains("step 2: A changes by 4 in one tick, more than 3\n"))
        << text(through.standardOutput);
    EXPECT_FALSE(through.standardOutput.contains("step 3: A changes")) << text(through.standardOutput);
    // Step 2's 65535, told with step 2, is where the move into step 3 starts
    // from, not a pose the engine carried beyond.
    EXPECT_FALSE(through.standardOutput.contains("reaches")) << text(through.standardOutput);
}

// Two dances in one firmware: each header has names of its own, from its
// file's name or from --name, and both compile and link into one program.
TEST(Subcommands, TwoHeadersLiveInOneCProgram)
{
    const QString compiler = QStringLiteral(KINETAR_C_COMPILER);
    if (compiler.isEmpty())
        GTEST_SKIP() << "no C compiler was found when the build was configured";
    const Folder folder;
    const QString first = folder.save(QStringLiteral("taniec.seq"), tableOf({ { 7, 2 } }));
    const QString second = folder.save(QStringLiteral("2 kroki.seq"), tableOf({ { 8, 2 }, { 9, 3 } }));
    for (const auto& [arguments, header] : { std::pair { QStringList { "export", "--format", "header", first }, "a.h" },
             std::pair { QStringList { "export", "--format", "header", second }, "b.h" },
             std::pair { QStringList { "export", "--format", "header", "--name", "Walc", second }, "c.h" } }) {
        const KinetarRun run = runKinetar(arguments + QStringList { "-o", folder.path(QLatin1String(header)) });
        ASSERT_EQ(run.exitCode, 0) << text(run.standardError);
    }
    folder.write(QStringLiteral("main.c"),
        "#include \"a.h\"\n#include \"b.h\"\n#include \"c.h\"\n#include \"a.h\"\n#include <stdio.h>\n"
        "int main(void)\n{\n"
        "    printf(\"%d %d %d %d %d %d\\n\", TANIEC_STEP_COUNT, (int)taniec_positions[1][0],\n"
        "        _2_KROKI_STEP_COUNT, (int)_2_kroki_positions[2][0], WALC_STEP_COUNT, (int)Walc_step_times[2]);\n"
        "    return 0;\n}\n");
    const ProgramResult built
        = runProgram(compiler, StrictC99 + QStringList { "-o", "firmware", "main.c" }, folder.path({}));
    ASSERT_TRUE(built.finished && built.exitCode == 0) << built.output.toStdString();
    const ProgramResult ran = runProgram(folder.path(QStringLiteral("firmware")), {}, folder.path({}));
    EXPECT_EQ(ran.output, "2 7 3 9 3 3\n");
}

// What the Robot menu lists: COM1 and COM2 where their devices exist, a link
// with where it leads; whatever the system's device manager knows (nothing,
// in a container); the port chosen before; each device once.
TEST(Subcommands, PortsListWhatTheRobotMenuLists)
{
    RobotSimulator robot;
    RobotSimulator other;
    RobotSimulator chosen;
    const Folder folder;
    const QString link = folder.path(QStringLiteral("robot"));
    ASSERT_TRUE(QFile::link(other.devicePath(), link));
    const auto forget = qScopeGuard([] { QSettings(QStringLiteral("Kinetar"), QStringLiteral("Kinetar")).clear(); });
    // A pseudo-terminal's own name is never remembered across runs; a link to one is.
    const QString chosenLink = folder.path(QStringLiteral("chosen"));
    ASSERT_TRUE(QFile::link(chosen.devicePath(), chosenLink));
    QSettings(QStringLiteral("Kinetar"), QStringLiteral("Kinetar"))
        .setValue(QStringLiteral("robot/recentPorts"), QStringList { chosen.devicePath(), chosenLink });
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KINETAR_COM1"), robot.devicePath());
    environment.insert(QStringLiteral("KINETAR_COM2"), link);
    const KinetarRun run = runKinetar({ QStringLiteral("ports") }, {}, environment);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.standardOutput.startsWith(
        QStringLiteral("COM1: %1\nCOM2: %2 -> %3\n").arg(robot.devicePath(), link, other.devicePath()).toUtf8()))
        << text(run.standardOutput);
    EXPECT_TRUE(run.standardOutput.endsWith((chosenLink + QStringLiteral(" (chosen before)\n")).toUtf8()))
        << text(run.standardOutput);
    EXPECT_FALSE(run.standardOutput.contains(chosen.devicePath().toUtf8() + " (chosen")) << text(run.standardOutput);
    EXPECT_FALSE(robot.programAttached() || other.programAttached() || chosen.programAttached())
        << "a list opens nothing";

    // COM2 leading to COM1's device, the chosen port the same: one line.
    QSettings(QStringLiteral("Kinetar"), QStringLiteral("Kinetar"))
        .setValue(QStringLiteral("robot/recentPorts"), QStringList { link });
    environment.insert(QStringLiteral("KINETAR_COM2"), other.devicePath());
    environment.insert(QStringLiteral("KINETAR_COM1"), link);
    const QByteArray once = runKinetar({ QStringLiteral("ports") }, {}, environment).standardOutput;
    EXPECT_TRUE(once.startsWith(QStringLiteral("COM1: %1 -> %2\n").arg(link, other.devicePath()).toUtf8()))
        << text(once);
    EXPECT_FALSE(once.contains("COM2") || once.contains("chosen")) << text(once);

    environment.insert(QStringLiteral("KINETAR_COM1"), folder.path(QStringLiteral("missing")));
    environment.insert(QStringLiteral("KINETAR_COM2"), folder.path(QStringLiteral("missing")));
    QSettings(QStringLiteral("Kinetar"), QStringLiteral("Kinetar")).clear();
    EXPECT_FALSE(runKinetar({ QStringLiteral("ports") }, {}, environment).standardOutput.contains("COM"));
}
