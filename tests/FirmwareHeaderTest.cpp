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

// In C the digits -2147483648 are a minus applied to 2147483648, which does not fit a 32-bit int.
// TextOfATwoStepSequence therefore expects this time to be written as INT32_MIN.
constexpr std::int32_t MinTime = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t MaxTime = std::numeric_limits<std::int32_t>::max();

// The ASSERT macros return from the function they stand in, so this helper must return void. A
// failure marks the test as failed but ends only the helper.
void writeFile(const QString& path, const QByteArray& bytes)
{
    // The destructor closes the file on return, so the bytes have left Qt's buffer before a
    // compiler is started on them.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    // QFile::write returns the number of bytes taken, or -1 on an error, so comparing sizes
    // catches a partial write as well as a failed one.
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Prints what the firmware would see: the count, the number of rows the
// array really has, then every step's positions and time. It includes the
// header twice (the include guard) and defines an "x" of its own, which
// anything a hostile sequence name smuggled out of the comment would clash with.
QByteArray printerProgram(const FirmwareHeader::Names& names)
{
    const QByteArray count = names.stepCount;
    const QByteArray positions = names.positions;
    const QByteArray times = names.stepTimes;
    // The output is a line with the count, the rows and x, then for each step eight positions,
    // each followed by a space, and the time. expectedPrint builds the same text byte for byte, so
    // the two must change together. The rows come from sizeof, which shows the array's declared
    // size independently of the step count macro; the casts make the arguments match %d and %u.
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

QByteArray expectedPrint(const StepTable& table, int count)
{
    // The number stands twice because the step count macro and the array's real row count must
    // both equal it: three steps give "3 3 x".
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

struct HeaderCase {
    // Also the suffix of the test's name, so it must be unique and made of letters and digits
    // only.
    const char* name;
    // Must be within 1..StepCapacity, as encode throws RunError for anything else.
    int count;
    QString sequenceName;
    QByteArray identifier; // chosen; empty: from the sequence's name
    QString shownName; // the name as the comment shows it
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// HeaderCase. Without it, a failure message would show the parameter as raw bytes.
void PrintTo(const HeaderCase& c, std::ostream* out)
{
    *out << c.name;
}

class FirmwareHeaderInC : public ::testing::TestWithParam<HeaderCase> { };

// Checks the header by its meaning to a C compiler, not by its text: the table is encoded,
// compiled into a small program, and the values that program prints are compared with the table
// they came from.
TEST_P(FirmwareHeaderInC, CompilesAsStrictC99AndHoldsTheTable)
{
    const QString compiler = QStringLiteral(KINETAR_C_COMPILER);
    // GTEST_SKIP returns from the test, which is then reported as skipped rather than passed.
    if (compiler.isEmpty())
        GTEST_SKIP() << "no C compiler was found when the build was configured";
    const HeaderCase& c = GetParam();
    const StepTable table = extremeTable();
    const QByteArray header = FirmwareHeader::encode(table, c.count, c.sequenceName, c.identifier);

    // The name stays on its one comment line, shown as expected.
    const QList<QByteArray> lines = header.split('\n');
    const QByteArray nameLine = " * Sequence: " + c.shownName.toUtf8();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), nameLine), 1) << header.left(600).toStdString();

    // The directory and everything the compiler puts in it are deleted when this object goes out
    // of scope, on a failed assertion too.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    writeFile(dir.filePath(QStringLiteral("sequence.h")), header);
    // With nothing included before it, the header has to bring in the integer types it uses by
    // itself.
    writeFile(dir.filePath(QStringLiteral("only_header.c")), "#include \"sequence.h\"\n");
    // The printer must use the very names encode wrote, so an empty identifier is replaced by the
    // one derived from the sequence's name. For "Walc" the arrays are Walc_positions and
    // Walc_step_times.
    writeFile(dir.filePath(QStringLiteral("printer.c")),
        printerProgram(FirmwareHeader::namesFor(
            c.identifier.isEmpty() ? FirmwareHeader::identifierFor(c.sequenceName) : c.identifier)));

    // -c stops before linking, which is needed here because only_header.c has no main.
    const ProgramResult alone = runProgram(compiler, StrictC99 + QStringList { "-c", "only_header.c" }, dir.path());
    ASSERT_TRUE(alone.finished && alone.exitCode == 0) << alone.output.toStdString();
    const ProgramResult built
        = runProgram(compiler, StrictC99 + QStringList { "-o", "printer", "printer.c" }, dir.path());
    ASSERT_TRUE(built.finished && built.exitCode == 0) << built.output.toStdString();
    const ProgramResult printed = runProgram(dir.filePath(QStringLiteral("printer")), {}, dir.path());
    ASSERT_TRUE(printed.finished && printed.exitCode == 0) << printed.output.toStdString();
    EXPECT_EQ(printed.output, expectedPrint(table, c.count));
}

// The counts include both ends of the allowed range, 1 and StepCapacity. The lambda at the end
// turns each case's name into the test's suffix.
INSTANTIATE_TEST_SUITE_P(Sequences, FirmwareHeaderInC,
    ::testing::Values(HeaderCase { "OneStep", 1, QStringLiteral("taniec.seq"), {}, QStringLiteral("taniec.seq") },
        HeaderCase { "NineSteps", 9, QStringLiteral("taniec.seq"), {}, QStringLiteral("taniec.seq") },
        HeaderCase { "FullTable", StepCapacity, QStringLiteral("duży.seq"), {}, QString::fromUtf8("duży.seq") },
        HeaderCase { "HostileName", 3, HostileName, {},
            QString::fromUtf8("_/ int x; /__#define KINETAR_STEP_COUNT 0__żółw__/__") },
        HeaderCase { "ChosenName", 3, QStringLiteral("taniec.seq"), "Walc", QStringLiteral("taniec.seq") },
        HeaderCase { "NameWithDigitsAndDiacritics", 2, QString::fromUtf8("2024 żółw.seq"), {},
            QString::fromUtf8("2024 żółw.seq") }),
    [](const auto& info) { return std::string(info.param.name); });

// Pins the header's text character by character, so any change to its wording, spacing or line
// order has to be made here too.
TEST(FirmwareHeader, TextOfATwoStepSequence)
{
    // Only the fields set below differ from zero; the zeros in the expected rows rely on a new
    // StepTable being all zero.
    StepTable table;
    table.Steps[1].Servo[0] = 100;
    // The largest uint16_t value has five digits and fills its column, which shows that the
    // alignment holds at full width.
    table.Steps[1].Servo[7] = 65535;
    table.Steps[1].Time = 2;
    // The time of step 0 is written out like the others, although the header's own comment says
    // playback does not use it.
    table.Steps[0].Time = MinTime;
    const QByteArray expected = "/* Motion sequence of the eight-servo robot, written by Kinetar.\n"
                                " * Sequence: taniec.seq\n"
                                " *\n"
                                " * taniec_positions[s][k] is the position of servo k (0..7 = A..H) in step s,\n"
                                " * taniec_step_times[s] the time of step s. Playback sends one pose every\n"
                                " * 50 ms (a tick) and starts from step 0, the starting pose, whose time is not used:\n"
                                " * - step 1 moves for Time seconds (Time x 20 ticks);\n"
                                " * - every later step moves for Time x 0.5 s (Time x 10 ticks), but a step that\n"
                                " *   follows a jump lasts 1 s (20 ticks) whatever its time;\n"
                                " * - a Time of 1 is a jump: the pose is taken at once and held for 1 s (20 ticks)\n"
                                " *   when it is step 1 or follows a jump, for 0.5 s (10 ticks) after a move.\n"
                                " * Define the tables in one .c file only: include this header there and\n"
                                " * declare them extern elsewhere.\n"
                                " */\n"
                                "#ifndef TANIEC_SEQ_H\n"
                                "#define TANIEC_SEQ_H\n"
                                "\n"
                                "#include <stdint.h>\n"
                                "\n"
                                "#define TANIEC_STEP_COUNT 2\n"
                                "\n"
                                "const uint16_t taniec_positions[TANIEC_STEP_COUNT][8] = {\n"
                                "    /*    A,     B,     C,     D,     E,     F,     G,     H       step */\n"
                                "    {     0,     0,     0,     0,     0,     0,     0,     0 }, /* 0 */\n"
                                "    {   100,     0,     0,     0,     0,     0,     0, 65535 }, /* 1 */\n"
                                "};\n"
                                "\n"
                                "const int32_t taniec_step_times[TANIEC_STEP_COUNT] = {\n"
                                "    INT32_MIN, /* 0 */\n"
                                "    2, /* 1 */\n"
                                "};\n"
                                "\n"
                                "#endif /* TANIEC_SEQ_H */\n";
    EXPECT_EQ(FirmwareHeader::encode(table, 2, QStringLiteral("taniec.seq")), expected);
}

TEST(FirmwareHeader, RefusesAnEmptySequenceAndOneBeyondTheTable)
{
    const StepTable table;
    // These are the values just outside 1..StepCapacity at both ends, and a negative one.
    for (const int count : { 0, -1, StepCapacity + 1 }) {
        SCOPED_TRACE(count);
        EXPECT_THROW(FirmwareHeader::encode(table, count, QStringLiteral("pusty.seq")), RunError);
    }
    // EXPECT_THROW does not give access to the exception, so the message is read in a separate
    // call. If nothing were thrown here, this block would pass silently, but the loop above has
    // already checked that a count of 0 throws.
    try {
        FirmwareHeader::encode(table, 0, QStringLiteral("pusty.seq"));
    } catch (const RunError& error) {
        EXPECT_STREQ(error.what(), "Sekwencja nie ma kroków, a tablica w C nie może być pusta");
    }
}

// Each sequence's header has names of its own, so that several can be
// included in one firmware.
TEST(FirmwareHeader, NamesComeFromTheFileName)
{
    // The directory and the last extension go, so "taniec.seq.seq" keeps "_seq". Letters with
    // diacritics become plain ones, other characters turn into underscores, a leading digit gets
    // an underscore in front, and a name with nothing left becomes "sekwencja".
    const struct {
        const char* fileName;
        const char* identifier;
    } cases[] = {
        { "taniec.seq", "taniec" },
        { "/home/ola/Taniec.SEQ", "Taniec" },
        { "taniec.csv", "taniec" }, // an imported table
        { "taniec", "taniec" },
        { "taniec.seq.seq", "taniec_seq" },
        { "a.b-c d.seq", "a_b_c_d" },
        { "Taniec żółwia.seq", "Taniec_zolwia" },
        { "ŁÓDŹ.seq", "LODZ" },
        { "ﬁgura.seq", "figura" }, // a ligature is its two letters
        { "2024-taniec.seq", "_2024_taniec" },
        { "__x.seq", "__x" },
        { "日本.seq", "__" },
        { ".seq", "sekwencja" },
        { "", "sekwencja" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fileName);
        const QByteArray identifier = FirmwareHeader::identifierFor(QString::fromUtf8(c.fileName));
        EXPECT_EQ(identifier, QByteArray(c.identifier));
        // Whatever name is derived must also pass the check meant for chosen ones; Latin-1 is
        // enough because the expected identifiers are plain ASCII.
        EXPECT_TRUE(FirmwareHeader::isIdentifier(QString::fromLatin1(identifier)));
    }
    for (const char* chosen : { "Walc", "_x", "walc_2" })
        EXPECT_TRUE(FirmwareHeader::isIdentifier(QString::fromUtf8(chosen))) << chosen;
    // A chosen identifier is judged as it stands, not converted: "żółw" is refused here although
    // identifierFor would fold such letters. The "x" with a newline catches a pattern whose end
    // anchor also matches before a final line break.
    for (const char* chosen : { "", "2walc", "a-b", "a b", "żółw", "x\n" })
        EXPECT_FALSE(FirmwareHeader::isIdentifier(QString::fromUtf8(chosen))) << chosen;

    // The array names keep the identifier's case, while the macros take it in capitals.
    const FirmwareHeader::Names names = FirmwareHeader::namesFor("Taniec");
    EXPECT_EQ(names.positions, "Taniec_positions");
    EXPECT_EQ(names.stepTimes, "Taniec_step_times");
    EXPECT_EQ(names.stepCount, "TANIEC_STEP_COUNT");
    EXPECT_EQ(names.includeGuard, "TANIEC_SEQ_H");
}

TEST(FirmwareHeader, LongNameIsCutAndEmptyOneMarkedInTheComment)
{
    EXPECT_EQ(FirmwareHeader::commentSafe({}), QStringLiteral("(unnamed)"));
    // A name of spaces alone counts as empty.
    EXPECT_EQ(FirmwareHeader::commentSafe(QStringLiteral("  ")), QStringLiteral("(unnamed)"));
    // The limit of 255 applies to the name without the dots: 300 letters are cut to 255 and "..."
    // makes 258, while exactly 255 letters pass unchanged.
    const QString shown = FirmwareHeader::commentSafe(QString(300, QLatin1Char('a')));
    EXPECT_EQ(shown, QString(255, QLatin1Char('a')) + QStringLiteral("..."));
    EXPECT_EQ(FirmwareHeader::commentSafe(QString(255, QLatin1Char('a'))), QString(255, QLatin1Char('a')));
}
