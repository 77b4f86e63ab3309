// SPDX-License-Identifier: GPL-3.0-or-later
// Runs without a QCoreApplication, as the program reads its command line
// before it reaches the window system.
#include "app/CommandLine.h"
#include "app/Version.h"

#include <QRegularExpression>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The optionals in a row are expected values, not switches that turn a check off: std::nullopt in
// exitCode demands that the command line gives no exit code at all, so a 0 there would fail the
// row.
struct CommandLineCase {
    const char* name;
    QStringList arguments; // after the program's name
    std::optional<int> exitCode;
    std::optional<QString> sequenceFile;
    const char* standardOutput; // a part of it; "" for none at all
    const char* standardError; // a part of it; "" for none at all
};

// Serves both as the text expected from the help and as the line that must come with a usage
// error, so a change to the program's usage line has to be made here too.
const char* const Usage = "Usage: kinetar [options] [FILE.seq]";

// The rows also fix which argument wins. Help beside a file gives 0 and drops the file, while an
// unknown option beside help gives 2 and leaves standard output empty. An empty argument counts as
// a file name that was given and is refused, unlike the first row, where there is no argument.
const CommandLineCase commandLineCases[] = {
    { "NoArguments", {}, std::nullopt, std::nullopt, "", "" },
    { "OneFile", { "walk.seq" }, std::nullopt, QStringLiteral("walk.seq"), "", "" },
    { "FileWithSpacesAndNoSuffix", { "my walk" }, std::nullopt, QStringLiteral("my walk"), "", "" },
    { "DashedFileAfterDoubleDash", { "--", "-walk.seq" }, std::nullopt, QStringLiteral("-walk.seq"), "", "" },
    { "Help", { "--help" }, 0, std::nullopt, Usage, "" },
    { "HelpShort", { "-h" }, 0, std::nullopt, Usage, "" },
    { "HelpBesideAFile", { "walk.seq", "--help" }, 0, std::nullopt, Usage, "" },
    { "Version", { "--version" }, 0, std::nullopt, "kinetar ", "" },
    { "VersionShort", { "-v" }, 0, std::nullopt, "kinetar ", "" },
    { "UnknownOption", { "--loop" }, 2, std::nullopt, "", "kinetar: Unknown option 'loop'." },
    { "UnknownShortOption", { "-x", "walk.seq" }, 2, std::nullopt, "", "kinetar: Unknown option 'x'." },
    { "UnknownOptionBesideHelp", { "--help", "--loop" }, 2, std::nullopt, "", "Unknown option 'loop'" },
    { "ValueForAFlag", { "--version=2" }, 2, std::nullopt, "", "Unexpected value after '--version'." },
    { "TwoFiles", { "a.seq", "b.seq" }, 2, std::nullopt, "", "kinetar: Only one sequence file can be opened" },
    { "EmptyFileName", { "" }, 2, std::nullopt, "", "kinetar: The file name is empty." },
};

// Ties the row type to TEST_P; the rows themselves come in through INSTANTIATE_TEST_SUITE_P below.
class CommandLineCases : public ::testing::TestWithParam<CommandLineCase> { };

// Reads back what was written to a temporary stream.
std::string contents(std::FILE* stream)
{
    // The stream was just written to and stands at its end. C also asks for a repositioning
    // between writing and reading on one stream, so this must come before the first fgetc.
    std::rewind(stream);
    std::string text;
    // The character is held as an int so that EOF stays apart from a byte 0xFF; it is narrowed
    // only after that comparison.
    for (int c = std::fgetc(stream); c != EOF; c = std::fgetc(stream))
        text += static_cast<char>(c);
    return text;
}

using TemporaryStream = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// std::tmpfile gives null when it fails, and unique_ptr does not call its deleter on null, so
// fclose never gets a null stream. The caller must still test the pointer before use. Closing the
// stream also removes the file.
TemporaryStream temporaryStream()
{
    return TemporaryStream(std::tmpfile(), &std::fclose);
}

} // namespace

TEST_P(CommandLineCases, GiveTheFileOrTheAnswer)
{
    const CommandLineCase& c = GetParam();
    // The rows leave out the program's name, so it is put in front here; without it the first real
    // argument would stand in the name's place.
    const CommandLine commandLine(QStringList { QStringLiteral("/usr/bin/kinetar") } + c.arguments);

    EXPECT_EQ(commandLine.exitCode(), c.exitCode);
    EXPECT_EQ(commandLine.sequenceFile(), c.sequenceFile);
    // An empty part needs its own branch: any text contains the empty string, so contains() alone
    // would let output on the wrong stream pass.
    const auto expectText = [](const QString& text, const char* part) {
        if (*part == '\0') {
            EXPECT_TRUE(text.isEmpty()) << text.toStdString();
        } else {
            EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << text.toStdString();
        }
    };
    expectText(commandLine.standardOutput(), c.standardOutput);
    expectText(commandLine.standardError(), c.standardError);
    // The rows for refused arguments name only their message; this adds that the usage line goes
    // with it. For "--loop", standard error must hold both "Unknown option 'loop'." and the usage
    // line. An empty exit code compares unequal here, so rows that open a file skip the check.
    if (commandLine.exitCode() == CommandLine::UsageError) {
        EXPECT_TRUE(commandLine.standardError().contains(QString::fromUtf8(Usage)));
    }
}

// The row's name becomes the end of the test's name, as in
// Arguments/CommandLineCases.GiveTheFileOrTheAnswer/TwoFiles. GoogleTest therefore needs it unique
// and made of letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Arguments, CommandLineCases, ::testing::ValuesIn(commandLineCases),
    [](const auto& info) { return std::string(info.param.name); });

// Stricter than the table's version rows, which look only for "kinetar ": here the whole output
// must match, with its line end.
TEST(CommandLine, VersionIsTheProjectsOwn)
{
    const CommandLine commandLine({ QStringLiteral("kinetar"), QStringLiteral("--version") });
    EXPECT_EQ(commandLine.standardOutput(), QStringLiteral("kinetar %1\n").arg(QLatin1String(KinetarVersion)));
    // The anchors demand exactly three numbers: 1.2.3 passes, while 1.2 and 1.2.3-rc do not.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+$")).match(QLatin1String(KinetarVersion)).hasMatch())
        << KinetarVersion;
}

// The help names the program the same way however it was started, and tells
// about the options, the file and where the robot is looked for.
TEST(CommandLine, HelpTellsTheOptionsTheFileAndThePorts)
{
    // The path holds "build" on purpose: if the help took its name from the first argument, that
    // word would show up and the last check would fail.
    const QString help = CommandLine({ QStringLiteral("./build/kinetar"), QStringLiteral("--help") }).standardOutput();
    EXPECT_TRUE(help.startsWith(QString::fromUtf8(Usage) + QLatin1Char('\n'))) << help.toStdString();
    for (const char* part : { "-h, --help", "-v, --version", "FILE.seq", "KINETAR_COM1", "KINETAR_COM2" })
        EXPECT_TRUE(help.contains(QLatin1String(part))) << part;
    EXPECT_FALSE(help.contains(QLatin1String("build"))) << help.toStdString();
}

// Checks answer() against the texts and code that the same object reports, using real C streams in
// place of stdout and stderr.
TEST(CommandLine, AnswerPrintsOnTheRightStreamAndGivesTheExitCode)
{
    struct Answer {
        QStringList arguments;
        // A plain int, because answer() has to return something in every case: for "walk.seq" it
        // gives 0, where exitCode() in the table above is empty.
        int exitCode;
        bool onStandardOutput;
        bool onStandardError;
    };
    for (const Answer& expected : { Answer { { QStringLiteral("--version") }, 0, true, false },
             Answer { { QStringLiteral("--loop") }, 2, false, true },
             Answer { { QStringLiteral("walk.seq") }, 0, false, false } }) {
        SCOPED_TRACE(expected.arguments.join(QLatin1Char(' ')).toStdString());
        const CommandLine commandLine(QStringList { QStringLiteral("kinetar") } + expected.arguments);
        const TemporaryStream out = temporaryStream();
        const TemporaryStream err = temporaryStream();
        // Stops the test before a null stream could reach answer() or contents().
        ASSERT_TRUE(out && err);
        EXPECT_EQ(commandLine.answer(out.get(), err.get()), expected.exitCode);
        // Both streams are compared in full, so the one that should stay silent must be empty and
        // the other must hold its text once, with nothing added.
        EXPECT_EQ(contents(out.get()), expected.onStandardOutput ? commandLine.standardOutput().toStdString() : "");
        EXPECT_EQ(contents(err.get()), expected.onStandardError ? commandLine.standardError().toStdString() : "");
    }
}

// Qt reads its own options ("-reverse", "-platform offscreen") only before
// "--"; what follows is the program's, a file name even when it has a dash.
TEST(CommandLine, QtOptionsEndAtTheDoubleDash)
{
    const struct {
        const char* name;
        std::vector<const char*> argv;
        // Counts the entries before "--" with the program's name among them: "kinetar -platform
        // offscreen -- -style" gives 3. Without a "--" it is the whole length, as for "kinetar
        // taniec.seq", which gives 2.
        int qtArguments;
        bool mayHoldQtOptions;
        // Empty here means that the file is not checked, unlike in the table at the top.
        std::optional<QString> sequenceFile;
    } cases[] = {
        { "QtOption", { "kinetar", "-reverse" }, 2, true, std::nullopt },
        { "FileAfterDoubleDash", { "kinetar", "--", "-reverse" }, 1, false, QStringLiteral("-reverse") },
        { "QtOptionBeforeDoubleDash", { "kinetar", "-platform", "offscreen", "--", "-style" }, 3, true, std::nullopt },
        { "PlainFile", { "kinetar", "taniec.seq" }, 2, false, QStringLiteral("taniec.seq") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Built as main() would get it, with pointers to non-const char. They point at string
        // literals, so the functions called below must not write through them.
        std::vector<char*> argv;
        for (const char* argument : c.argv)
            argv.push_back(const_cast<char*>(argument));
        const int argc = static_cast<int>(argv.size());
        const QStringList arguments = CommandLine::argumentsOf(argc, argv.data());
        EXPECT_EQ(CommandLine::qtArgumentCount(argc, argv.data()), c.qtArguments);
        EXPECT_EQ(CommandLine::mayHoldQtOptions(arguments), c.mayHoldQtOptions);
        // Nothing in this test takes Qt's options out of the list, so the rows that hold them stop
        // before the parse.
        if (!c.sequenceFile)
            continue;
        // As the program reads it: what Qt left (it takes nothing here) and all after "--".
        EXPECT_EQ(
            CommandLine(arguments.mid(0, c.qtArguments) + arguments.mid(c.qtArguments)).sequenceFile(), c.sequenceFile);
    }
}

// The robot profile to start with, beside a sequence file or alone.
TEST(CommandLine, TakesTheProfileToStartWith)
{
    struct ProfileCase {
        QStringList arguments;
        std::optional<QString> profileFile;
        std::optional<QString> sequenceFile;
        std::optional<int> exitCode;
    };
    // The profile may stand before or after the sequence file, as two arguments or joined by "=".
    // A refused line gives neither file, even where the profile itself was well formed: "--profile
    // a.ini a.seq b.seq" fails for its second sequence file and a.ini is dropped as well.
    const ProfileCase cases[] = {
        { { "--profile", "bolek.ini", "walk.seq" }, QStringLiteral("bolek.ini"), QStringLiteral("walk.seq"), {} },
        { { "walk.seq", "--profile=roboty/bolek.ini" }, QStringLiteral("roboty/bolek.ini"), QStringLiteral("walk.seq"),
            {} },
        { { "--profile", "bolek.ini" }, QStringLiteral("bolek.ini"), std::nullopt, {} },
        { { "walk.seq" }, std::nullopt, QStringLiteral("walk.seq"), {} },
        { { "--profile" }, std::nullopt, std::nullopt, 2 },
        { { "--profile", "" }, std::nullopt, std::nullopt, 2 },
        { { "--profile", "a.ini", "a.seq", "b.seq" }, std::nullopt, std::nullopt, 2 },
    };
    for (const ProfileCase& c : cases) {
        const CommandLine commandLine(QStringList { QStringLiteral("kinetar") } + c.arguments);
        EXPECT_EQ(commandLine.profileFile(), c.profileFile) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(commandLine.sequenceFile(), c.sequenceFile) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(commandLine.exitCode(), c.exitCode) << c.arguments.join(' ').toStdString();
    }
    EXPECT_TRUE(CommandLine({ "kinetar", "--help" }).standardOutput().contains("--profile <FILE.ini>"));
    EXPECT_TRUE(
        CommandLine({ "kinetar", "--profile", "" }).standardError().contains("The profile's file name is empty."));
}
