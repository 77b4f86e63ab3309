// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/FirmwareHeader.h"
#include "model/RunError.h"
#include "support/RunProgram.h"
#include "support/SequenceFixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace {

constexpr std::int32_t MinTime = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t MaxTime = std::numeric_limits<std::int32_t>::max();

// The ASSERT macros need a function that returns void, and a failure here leaves only this helper:
// the calling test goes on to its next line.
void writeFile(const QString& path, const QByteArray& bytes)
{
    // The file is closed, and its buffer flushed, when this object goes out of scope, so the
    // compiler started later finds the whole content.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Prints what the firmware would see: the count, the number of rows the
// array really has, then every step's positions and time. It includes the
// header twice (the include guard) and defines an "x" of its own, which
// anything a hostile sequence name smuggled out of the comment would clash with.
QByteArray printerProgram(const FirmwareHeader::Names& names)
{
    // Table and macro names depend on the prefix, so they are spliced into the C text rather than
    // written out in it.
    const QByteArray count = names.stepCount;
    const QByteArray positions = names.positions;
    const QByteArray times = names.stepTimes;
    // sizeof the array over sizeof its first row gives the rows the compiler really laid out,
    // which is printed beside the count macro. With three steps the first line reads "3 3 x"; each
    // later line holds eight positions and then the time.
    return "#include \"sequence.h\"\n"
           "#include \"sequence.h\"\n"
           "#include <inttypes.h>\n"
           "#include <stdio.h>\n"
           "static const char x[] = \"x\";\n"
           "int main(void)\n"
           "{\n"
           "    int s, k;\n"
           "    printf(\"%d %d %s\\n\", (int)"
        + count + ", (int)(sizeof " + positions + " / sizeof " + positions
        + "[0]), x);\n"
          "    for (s = 0; s < "
        + count
        + "; ++s) {\n"
          "        for (k = 0; k < 8; ++k)\n"
          "            printf(\"%u \", (unsigned)"
        + positions
        + "[s][k]);\n"
          "        printf(\"%\" PRId32 \"\\n\", "
        + times
        + "[s]);\n"
          "    }\n"
          "    return 0;\n"
          "}\n";
}

// Builds the text printerProgram's output must equal byte for byte, so the two have to change
// together: a space follows each position and the time ends the line. A step with all positions 0
// and time 2 gives "0 0 0 0 0 0 0 0 2".
QByteArray expectedPrint(const StepTable& table, int count)
{
    // The count stands here twice because the program prints the macro first and the measured
    // number of rows second.
    QByteArray text = QByteArray::number(count) + ' ' + QByteArray::number(count) + " x\n";
    for (int s = 0; s < count; ++s) {
        for (const std::uint16_t position : table.Steps[static_cast<std::size_t>(s)].Servo)
            text += QByteArray::number(position) + ' ';
        text += QByteArray::number(table.Steps[static_cast<std::size_t>(s)].Time) + '\n';
    }
    return text;
}

// The hostile name tries to close the comment, define an x, start a new line
// with a directive, join lines with a trigraph and a backslash, and turn the
// text around with a right-to-left override.
const QString HostileName = QString::fromUtf8("*/ int x; /*\n#define KINETAR_STEP_COUNT 0\r\nżółw?\?/\\\u202E");

} // namespace

// One run of the compile test: what goes into encode, and how the sequence name must come out in
// the header's comment.
struct HeaderCase {
    // Also becomes the last part of the test's name, so it has to be unique in the list and keep
    // to letters and digits.
    const char* name;
    int count;
    QString sequenceName;
    // When empty, the tables keep their plain kinetar names.
    QString prefix;
    QString shownName; // the name as the comment shows it
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// HeaderCase. Without it a failing case would be shown as raw bytes.
void PrintTo(const HeaderCase& c, std::ostream* out)
{
    *out << c.name;
}

class FirmwareHeaderInC : public ::testing::TestWithParam<HeaderCase> { };

// Encodes a table, compiles the header alone, then builds and runs a program that prints the
// tables back. A value changed on the way through C shows up as a difference in the printed text.
TEST_P(FirmwareHeaderInC, CompilesAsStrictC99AndHoldsTheTable)
{
    const QString compiler = QStringLiteral(KINETAR_C_COMPILER);
    if (compiler.isEmpty())
        GTEST_SKIP() << "no C compiler was found when the build was configured";
    const HeaderCase& c = GetParam();
    const StepTable table = extremeTable();
    // The prefix given here must be the one given to namesFor below, or the printer would use
    // names the header does not define.
    const QByteArray header = FirmwareHeader::encode(table, c.count, c.sequenceName, c.prefix);

    // The name stays on its one comment line, shown as expected.
    const QList<QByteArray> lines = header.split('\n');
    // The lines are split at line feeds only, so a carriage return left in the name would stay
    // inside its line and spoil the exact match.
    const QByteArray nameLine = " * Sequence: " + c.shownName.toUtf8();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), nameLine), 1) << header.left(600).toStdString();

    // Removes the directory with the sources and the built program when the test ends, also when
    // an ASSERT leaves it early.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    writeFile(dir.filePath(QStringLiteral("sequence.h")), header);
    // A source with nothing but the include shows that the header brings in what it needs itself,
    // such as the fixed-width integer types.
    writeFile(dir.filePath(QStringLiteral("only_header.c")), "#include \"sequence.h\"\n");
    writeFile(dir.filePath(QStringLiteral("printer.c")), printerProgram(FirmwareHeader::namesFor(c.prefix)));

    // The relative file names work because the compiler runs in the temporary directory. With -c
    // nothing is linked, so no main is needed.
    const ProgramResult alone = runProgram(compiler, StrictC99 + QStringList { "-c", "only_header.c" }, dir.path());
    ASSERT_TRUE(alone.finished && alone.exitCode == 0) << alone.output.toStdString();
    const ProgramResult built
        = runProgram(compiler, StrictC99 + QStringList { "-o", "printer", "printer.c" }, dir.path());
    ASSERT_TRUE(built.finished && built.exitCode == 0) << built.output.toStdString();
    const ProgramResult printed = runProgram(dir.filePath(QStringLiteral("printer")), {}, dir.path());
    ASSERT_TRUE(printed.finished && printed.exitCode == 0) << printed.output.toStdString();
    EXPECT_EQ(printed.output, expectedPrint(table, c.count));
}

INSTANTIATE_TEST_SUITE_P(Sequences, FirmwareHeaderInC,
    ::testing::Values(HeaderCase { "OneStep", 1, QStringLiteral("taniec.seq"), {}, QStringLiteral("taniec.seq") },
        HeaderCase { "NineSteps", 9, QStringLiteral("taniec.seq"), {}, QStringLiteral("taniec.seq") },
        HeaderCase { "FullTable", StepCapacity, QStringLiteral("duży.seq"), {}, QString::fromUtf8("duży.seq") },
        HeaderCase { "HostileName", 3, HostileName, {},
            QString::fromUtf8("_/ int x; /__#define KINETAR_STEP_COUNT 0__żółw__/__") },
        HeaderCase { "HostilePrefix", 3, QStringLiteral("taniec.seq"), HostileName, QStringLiteral("taniec.seq") },
        HeaderCase { "Prefixed", 2, QStringLiteral("2024 żółw.seq"), QString::fromUtf8("2024 żółw"),
            QString::fromUtf8("2024 żółw.seq") }),
    [](const auto& info) { return std::string(info.param.name); });

// Pins the whole header text, so a change of wording or spacing in encode needs the same change
// here.
TEST(FirmwareHeader, TextOfATwoStepSequence)
{
    // Only steps 0 and 1 are written out, and the positions not set below are expected as 0.
    StepTable table;
    table.Steps[1].Servo[0] = 100;
    // The largest 16-bit value has five digits and shows that the columns still line up beside 0
    // and 100.
    table.Steps[1].Servo[7] = 65535;
    table.Steps[1].Time = 2;
    // The lowest time must come out as INT32_MIN: in C, -2147483648 is a minus applied to
    // 2147483648, which does not fit a 32-bit int. Step 0's time is written although playback does
    // not use it.
    table.Steps[0].Time = MinTime;
    const QByteArray expected = "/* Motion sequence of the eight-servo robot, written by Kinetar.\n"
                                " * Sequence: taniec.seq\n"
                                " *\n"
                                " * kinetar_positions[s][k] is the position of servo k (0..7 = A..H) in step s,\n"
                                " * kinetar_step_times[s] the time of step s. Playback sends one pose every\n"
                                " * 50 ms (a tick) and starts from step 0, the starting pose, whose time is not used:\n"
                                " * - step 1 moves for Time seconds (Time x 20 ticks);\n"
                                " * - every later step moves for Time x 0.5 s (Time x 10 ticks), but a step that\n"
                                " *   follows a jump lasts 1 s (20 ticks) whatever its time;\n"
                                " * - a Time of 1 is a jump: the pose is taken at once and held for 1 s (20 ticks)\n"
                                " *   when it is step 1 or follows a jump, for 0.5 s (10 ticks) after a move.\n"
                                " * Define the tables in one .c file only: include this header there and\n"
                                " * declare them extern elsewhere.\n"
                                " */\n"
                                "#ifndef KINETAR_SEQUENCE_H\n"
                                "#define KINETAR_SEQUENCE_H\n"
                                "\n"
                                "#include <stdint.h>\n"
                                "\n"
                                "#define KINETAR_STEP_COUNT 2\n"
                                "\n"
                                "const uint16_t kinetar_positions[KINETAR_STEP_COUNT][8] = {\n"
                                "    /*    A,     B,     C,     D,     E,     F,     G,     H       step */\n"
                                "    {     0,     0,     0,     0,     0,     0,     0,     0 }, /* 0 */\n"
                                "    {   100,     0,     0,     0,     0,     0,     0, 65535 }, /* 1 */\n"
                                "};\n"
                                "\n"
                                "const int32_t kinetar_step_times[KINETAR_STEP_COUNT] = {\n"
                                "    INT32_MIN, /* 0 */\n"
                                "    2, /* 1 */\n"
                                "};\n"
                                "\n"
                                "#endif /* KINETAR_SEQUENCE_H */\n";
    EXPECT_EQ(FirmwareHeader::encode(table, 2, QStringLiteral("taniec.seq")), expected);
}

TEST(FirmwareHeader, RefusesAnEmptySequenceAndOneBeyondTheTable)
{
    const StepTable table;
    // The values lie just outside the accepted range, which runs from 1 to StepCapacity.
    for (const int count : { 0, -1, StepCapacity + 1 }) {
        SCOPED_TRACE(count);
        EXPECT_THROW(FirmwareHeader::encode(table, count, QStringLiteral("pusty.seq")), RunError);
    }
    try {
        // The loop has already shown that a count of 0 throws; this second call is there to read
        // the message.
        FirmwareHeader::encode(table, 0, QStringLiteral("pusty.seq"));
    } catch (const RunError& error) {
        EXPECT_STREQ(error.what(), "Sekwencja nie ma kroków, a tablica w C nie może być pusta");
    }
}

// Accented letters lose their accents, other unusable characters turn into underscores, and
// leading underscores are dropped. A non-empty result ends in an underscore; with nothing usable
// left, the prefix is empty.
TEST(FirmwareHeader, PrefixBecomesAValidIdentifierStart)
{
    // The part before the closing underscore is cut to 20 characters, and a "seq" put before a
    // leading digit counts towards them: "12345678901234567890" keeps 17 digits, 3 + 17 = 20. A
    // name that already ends in an underscore gets no second one.
    const struct {
        const char* requested;
        const char* prefix;
    } cases[] = {
        { "", "" },
        { "taniec", "taniec_" },
        { "taniec_", "taniec_" },
        { "Taniec żółwia", "Taniec_zolwia_" },
        { "ŁÓDŹ", "LODZ_" },
        { "ﬁgura", "figura_" }, // a ligature is its two letters
        { "2024-taniec", "seq2024_taniec_" },
        { "__x", "x_" },
        { "___", "" },
        { " \t\n", "" },
        { "日本", "" },
        { "x*/y", "x__y_" },
        { "bardzo_dlugi_przedrostek", "bardzo_dlugi_przedro_" },
        { "12345678901234567890", "seq12345678901234567_" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(FirmwareHeader::identifierPrefix(QString::fromUtf8(c.requested)), QByteArray(c.prefix))
            << c.requested;

    // The table names keep the prefix's case, while the two macros take it in capitals.
    const FirmwareHeader::Names names = FirmwareHeader::namesFor(QStringLiteral("Taniec"));
    EXPECT_EQ(names.positions, "Taniec_kinetar_positions");
    EXPECT_EQ(names.stepTimes, "Taniec_kinetar_step_times");
    EXPECT_EQ(names.stepCount, "TANIEC_KINETAR_STEP_COUNT");
    EXPECT_EQ(names.includeGuard, "TANIEC_KINETAR_SEQUENCE_H");
}

TEST(FirmwareHeader, LongNameIsCutAndEmptyOneMarkedInTheComment)
{
    EXPECT_EQ(FirmwareHeader::commentSafe({}), QStringLiteral("(unnamed)"));
    EXPECT_EQ(FirmwareHeader::commentSafe(QStringLiteral("  ")), QStringLiteral("(unnamed)"));
    // 300 characters are over the limit of 255, so the first 255 stay and three dots follow, 258
    // in all. Exactly 255, as below, stay whole without dots.
    const QString shown = FirmwareHeader::commentSafe(QString(300, QLatin1Char('a')));
    EXPECT_EQ(shown, QString(255, QLatin1Char('a')) + QStringLiteral("..."));
    EXPECT_EQ(FirmwareHeader::commentSafe(QString(255, QLatin1Char('a'))), QString(255, QLatin1Char('a')));
}
