// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/StepsCsv.h"
#include "model/RunError.h"
#include "support/SequenceFixtures.h"

#include <QList>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr std::int32_t MinTime = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t MaxTime = std::numeric_limits<std::int32_t>::max();

// Compares whole records byte by byte against the first count steps of the table. A failed ASSERT
// leaves only this helper, not the test that called it, so a caller's loop goes on with its next
// count.
void expectSameSteps(const std::vector<TStep>& read, const StepTable& table, int count)
{
    // Must come first: with the sizes equal, the loop's index stays below count and so inside the
    // table, given a count of at most StepCapacity.
    ASSERT_EQ(read.size(), static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < read.size(); ++i)
        ASSERT_EQ(std::memcmp(&read[i], &table.Steps[i], sizeof(TStep)), 0) << "step " << i;
}

// Turns both outcomes of a read into one text, so a test can compare it with the expected message.
// A file that is wrongly accepted gives "accepted, 2 steps", which matches no refusal and shows
// how much was read. Only RunError is caught; an exception of another type reaches the test
// framework and fails the test.
std::string decodeError(const QByteArray& bytes)
{
    try {
        const std::vector<TStep> steps = StepsCsv::decode(bytes);
        return "accepted, " + std::to_string(steps.size()) + " steps";
    } catch (const RunError& error) {
        return error.what();
    }
}

// The first line exactly as encode writes it, CRLF included. Its size is also used to cut the
// header off a written table, so the line end has to stay part of it.
QByteArray header()
{
    return QByteArray(StepsCsv::Header) + "\r\n";
}

// Valid rows numbered from 0, each with eight zero positions and time 1. A row that a test appends
// by hand must therefore carry the number count to be in order: after zeroRows(1) comes step 1.
QByteArray zeroRows(int count)
{
    QByteArray rows;
    for (int i = 0; i < count; ++i)
        rows += QByteArray::number(i) + ";0;0;0;0;0;0;0;0;1\r\n";
    return rows;
}

} // namespace

TEST(StepsCsvWriter, HeaderThenOneRowPerStepAsStored)
{
    const StepTable table = extremeTable();
    // The eight positions of each row start one place further on in the same run of values (0,
    // 65535, 1, 511, ...), so swapped columns or rows would show. 65535 and 32768 must come out
    // unsigned, while the time keeps its sign.
    EXPECT_EQ(StepsCsv::encode(table, 3),
        QByteArray("krok;A;B;C;D;E;F;G;H;czas\r\n"
                   "0;0;65535;1;511;512;32768;65534;256;-2147483648\r\n"
                   "1;65535;1;511;512;32768;65534;256;32767;2147483647\r\n"
                   "2;1;511;512;32768;65534;256;32767;0;-1\r\n"));
    // An empty sequence (LastStep -1) is a table without rows.
    EXPECT_EQ(StepsCsv::encode(table, 0), header());
    // A negative count is written like zero: the header alone, and no exception.
    EXPECT_EQ(StepsCsv::encode(table, -1), header());
    // One step more than the table can hold is refused instead of being read past its end.
    EXPECT_THROW(StepsCsv::encode(table, StepCapacity + 1), RunError);
}

TEST(StepsCsvWriter, LongestTableFitsTheReadLimitWithRoomToSpare)
{
    StepTable table;
    // Every field at its widest: five digits for a position, and eleven characters for the time,
    // since the smallest value has ten digits and a minus sign.
    for (TStep& step : table.Steps) {
        std::fill(std::begin(step.Servo), std::end(step.Servo), 65535);
        step.Time = MinTime;
    }
    const QByteArray longest = StepsCsv::encode(table, StepCapacity);
    EXPECT_LT(longest.size() * 3, StepsCsv::MaxFileSize) << longest.size();
    expectSameSteps(StepsCsv::decode(longest), table, StepCapacity);
}

TEST(StepsCsvRoundTrip, SameStepsBackForOneToAllSteps)
{
    const StepTable table = extremeTable();
    for (const int count : { 1, 2, 7, StepCapacity }) {
        // The helper's messages name only the step, so the trace adds which count was being tried.
        SCOPED_TRACE(count);
        expectSameSteps(StepsCsv::decode(StepsCsv::encode(table, count)), table, count);
    }
}

// What spreadsheets and other tools make of the written table, all of it read
// back as the same steps.
struct Variant {
    // Becomes the last part of the test's name, so it must be unique in its table and made of
    // letters, digits and underscores only.
    const char* name;
    // Gets the written table by value, so an entry may edit its own copy in place.
    std::function<QByteArray(QByteArray)> change;
};

// Applies change to each field of each row, the step number included, and leaves the header line
// alone. It expects text as encode writes it: semicolons between fields and CRLF at line ends.
// Splitting at LF leaves the CR at the end of each line, where it is taken off before the fields
// are split and put back afterwards, so that change never sees it.
QByteArray everyDataField(const QByteArray& text, const std::function<QByteArray(const QByteArray&)>& change)
{
    QList<QByteArray> lines = text.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // The text ends in LF, so the last piece is empty. It has no CR to chop, and keeping it
        // lets join restore the final line end.
        if (lines[i].isEmpty())
            continue;
        QList<QByteArray> fields = lines[i].chopped(1).split(';');
        for (QByteArray& field : fields)
            field = change(field);
        lines[i] = fields.join(';') + '\r';
    }
    return lines.join('\n');
}

// Found by the test framework through argument-dependent lookup, so it must stay in the namespace
// of Variant. Without it a failure would print the raw bytes of the struct.
void PrintTo(const Variant& variant, std::ostream* out)
{
    *out << variant.name;
}

class StepsCsvReaderAccepts : public ::testing::TestWithParam<Variant> { };

// Writes three steps, changes the text as another tool might, and expects the reader to return the
// same three steps bit for bit.
TEST_P(StepsCsvReaderAccepts, SameSteps)
{
    const StepTable table = extremeTable();
    const QByteArray bytes = GetParam().change(StepsCsv::encode(table, 3));
    expectSameSteps(StepsCsv::decode(bytes), table, 3);
}

// CommaSeparator changes the header along with the rows, so the whole file agrees on one
// separator. In QuotesAndSpacesAroundNumbers the blanks lie outside the quotes, where the reader
// drops them; blanks inside the quotes are refused, as SpaceInsideQuotes below shows.
const Variant acceptedVariants[] = {
    { "CommaSeparator", [](QByteArray text) { return text.replace(';', ','); } },
    { "NoHeader", [](QByteArray text) { return text.mid(header().size()); } },
    { "LfLineEnds", [](QByteArray text) { return text.replace("\r\n", "\n"); } },
    { "ByteOrderMark", [](QByteArray text) { return "\xEF\xBB\xBF" + text; } },
    { "BlankLinesAtEnd", [](QByteArray text) { return text + "\r\n\n \t\r\n"; } },
    { "NoFinalLineEnd", [](QByteArray text) { return text.chopped(2); } },
    { "HeaderInOtherCase",
        [](QByteArray text) { return text.replace("krok;A;B", "KROK;a;b").replace("czas", "Czas"); } },
    { "QuotedHeader", [](QByteArray text) { return text.replace("krok;A;", "\"krok\";\"A\";"); } },
    { "QuotesAndSpacesAroundNumbers",
        [](QByteArray text) { return everyDataField(text, [](const QByteArray& f) { return " \"" + f + "\"\t"; }); } },
    { "LeadingZeros",
        [](QByteArray text) {
            // The zeros go after a minus sign, so -1 becomes -001. Numbers must still be read as
            // decimal: 511 becomes 0511, which would be 329 if taken as octal.
            return everyDataField(
                text, [](const QByteArray& f) { return f.startsWith('-') ? "-00" + f.mid(1) : "0" + f; });
        } },
    { "MinusZero",
        [](QByteArray text) {
            // Touches only fields that are exactly 0: the number and the first position of step 0,
            // and the last position of step 2. So -0 must pass as a step number and as a position,
            // although -1 is refused in both places.
            return everyDataField(text, [](const QByteArray& f) { return f == "0" ? QByteArray("-0") : f; });
        } },
    { "BomCommasLfNoHeader",
        [](QByteArray text) {
            // The header is cut while its line still ends in CRLF. After the change to LF it would
            // be one byte shorter, and the cut would also take the 0 that numbers the first step.
            return "\xEF\xBB\xBF" + text.mid(header().size()).replace(';', ',').replace("\r\n", "\n");
        } },
};

// The lambda puts the entry's name in place of a running index, so a failure reads
// StepsCsvReaderAccepts.SameSteps/NoHeader.
INSTANTIATE_TEST_SUITE_P(Variants, StepsCsvReaderAccepts, ::testing::ValuesIn(acceptedVariants),
    [](const auto& info) { return std::string(info.param.name); });

// Each refusal names the line (header counted) and the field, and says what
// is wrong.
struct Refusal {
    const char* name;
    // A literal converted to QByteArray ends at its first NUL, so an entry that contains one must
    // give the length as well, as NulByte does with 20.
    QByteArray bytes;
    // The complete message in UTF-8, compared character for character.
    const char* message;
};

void PrintTo(const Refusal& refusal, std::ostream* out)
{
    *out << refusal.name;
}

class StepsCsvReaderRefuses : public ::testing::TestWithParam<Refusal> { };

// One fault anywhere makes decode throw, so the good rows before it are not returned either.
TEST_P(StepsCsvReaderRefuses, WholeFileWithLineAndField)
{
    EXPECT_EQ(decodeError(GetParam().bytes), GetParam().message);
}

const Refusal refusals[] = {
    // Nothing to read.
    { "EmptyFile", "", "Wiersz 1, pole „krok”: plik jest pusty, nie ma w nim kroków" },
    { "OnlyBlankLines", "\xEF\xBB\xBF\r\n \r\n\n", "Wiersz 1, pole „krok”: plik jest pusty, nie ma w nim kroków" },
    { "HeaderOnly", header(), "Wiersz 2, pole „krok”: brak kroków, plik ma tylko nagłówek" },
    { "HeaderOnlyThenBlankLines", header() + "\r\n\r\n", "Wiersz 2, pole „krok”: brak kroków, plik ma tylko nagłówek" },
    // Too many steps: the 1025th row, with and without a header.
    { "Rows1025", header() + zeroRows(1025), "Wiersz 1026, pole „krok”: więcej niż 1024 kroki" },
    { "Rows1025NoHeader", zeroRows(1025), "Wiersz 1025, pole „krok”: więcej niż 1024 kroki" },
    // The shape of a row.
    { "NineFields", header() + "0;1;2;3;4;5;6;7;8\r\n",
        "Wiersz 2, pole „czas”: brak pola (pól w wierszu: 9 zamiast 10)" },
    { "OneField", header() + zeroRows(1) + "1\r\n", "Wiersz 3, pole „A”: brak pola (pól w wierszu: 1 zamiast 10)" },
    { "ElevenFields", header() + "0;1;2;3;4;5;6;7;8;9;10\r\n",
        "Wiersz 2, pole „czas”: za nim są jeszcze pola (pól w wierszu: 11 zamiast 10)" },
    { "TrailingSeparator", zeroRows(1) + "1;0;0;0;0;0;0;0;0;1;\r\n",
        "Wiersz 2, pole „czas”: za nim są jeszcze pola (pól w wierszu: 11 zamiast 10)" },
    { "BlankLineInside", header() + zeroRows(1) + "\r\n" + "1;0;0;0;0;0;0;0;0;1\r\n",
        "Wiersz 3, pole „krok”: pusty wiersz" },
    { "CommaRowInSemicolonFile", header() + zeroRows(1) + "1,0,0,0,0,0,0,0,0,1\r\n",
        "Wiersz 3, pole „krok”: „1,0,0,0,0,0,0,0,0,1” zawiera „,”, a pola rozdziela „;” (jak w pierwszym wierszu)" },
    { "SemicolonRowInCommaFile", "0,0,0,0,0,0,0,0,0,1\n1;0;0;0;0;0;0;0;0;1\n",
        "Wiersz 2, pole „krok”: „1;0;0;0;0;0;0;0;0;1” zawiera „;”, a pola rozdziela „,” (jak w pierwszym wierszu)" },
    { "SemicolonInsideCommaRow", "0,0,0,0,0,0,0,0,0,1\n1,0,0;7,0,0,0,0,0,1\n",
        "Wiersz 2, pole „B”: „0;7” zawiera „;”, a pola rozdziela „,” (jak w pierwszym wierszu)" },
    { "DecimalCommaInSemicolonFile", header() + "0;0;1,5;0;0;0;0;0;0;1\r\n",
        "Wiersz 2, pole „B”: „1,5” zawiera „,”, a pola rozdziela „;” (jak w pierwszym wierszu)" },
    // The header.
    { "HeaderWithOtherName", "krok;A;B;C;D;E;F;G;H;time\r\n" + zeroRows(1),
        "Wiersz 1, pole „czas”: nagłówek „time” zamiast „czas”" },
    { "HeaderWithServosSwapped", "krok;B;A;C;D;E;F;G;H;czas\r\n" + zeroRows(1),
        "Wiersz 1, pole „A”: nagłówek „B” zamiast „A”" },
    { "HeaderMissingAColumn", "krok;A;B;C;D;E;F;G;H\r\n" + zeroRows(1),
        "Wiersz 1, pole „czas”: brak pola (pól w wierszu: 9 zamiast 10)" },
    // Values that are not numbers.
    { "LetterInNumber", header() + zeroRows(1) + "1;0;5x;0;0;0;0;0;0;1\r\n",
        "Wiersz 3, pole „B”: „5x” nie jest liczbą" },
    { "PlusSign", header() + "0;+5;0;0;0;0;0;0;0;1\r\n", "Wiersz 2, pole „A”: „+5” nie jest liczbą" },
    { "SpaceInsideNumber", header() + "0;0;0;0;0;0;0;0;0;1 0\r\n", "Wiersz 2, pole „czas”: „1 0” nie jest liczbą" },
    { "SpaceInsideQuotes", header() + "0;0;0;\" 7\";0;0;0;0;0;1\r\n", "Wiersz 2, pole „C”: „\" 7\"” nie jest liczbą" },
    { "UnbalancedQuote", header() + "0;0;0;0;\"7;0;0;0;0;1\r\n", "Wiersz 2, pole „D”: „\"7” nie jest liczbą" },
    { "MinusAlone", header() + "0;0;0;0;0;0;0;0;0;-\r\n", "Wiersz 2, pole „czas”: „-” nie jest liczbą" },
    { "Fraction", "0,0,0,0,0,0,0,0,0,1.5\n", "Wiersz 1, pole „czas”: „1.5” nie jest liczbą całkowitą" },
    { "Exponent", header() + "0;0;0;0;0;0;0;1e3;0;1\r\n", "Wiersz 2, pole „G”: „1e3” nie jest liczbą" },
    { "EmptyField", header() + "0;0;0;0;0;;0;0;0;1\r\n", "Wiersz 2, pole „E”: brak wartości" },
    { "EmptyQuotes", header() + "0;0;0;0;0;0;0;0;\"\";1\r\n", "Wiersz 2, pole „H”: brak wartości" },
    { "NulByte", header() + QByteArray("0;0;0;0;0;0;0;0;0;1\0", 20) + "\r\n",
        "Wiersz 2, pole „czas”: „1\xEF\xBF\xBD” nie jest liczbą" },
    { "ByteOrderMarkInside",
        header()
            + "\xEF\xBB\xBF"
              "0;0;0;0;0;0;0;0;0;1\r\n",
        "Wiersz 2, pole „krok”: „\xEF\xBF\xBD"
        "0” nie jest liczbą" },
    // Control characters, a right-to-left override and broken UTF-8 are shown
    // as replacement characters; a long value is cut short.
    { "HostileValue", header() + "0;0;0;0;0;0;\x1B[2J\xE2\x80\xAE\xFF;0;0;1\r\n",
        "Wiersz 2, pole „F”: „\xEF\xBF\xBD[2J\xEF\xBF\xBD\xEF\xBF\xBD” nie jest liczbą" },
    { "LongValue", header() + "0;0;0;0;0;0;0;0;0;" + QByteArray(5000, '9') + "x\r\n",
        "Wiersz 2, pole „czas”: „99999999999999999999…” nie jest liczbą" },
    // Numbers out of range.
    { "Position65536", header() + "0;0;0;0;0;0;0;0;65536;1\r\n", "Wiersz 2, pole „H”: „65536” poza zakresem 0…65535" },
    { "NegativePosition", header() + "0;-1;0;0;0;0;0;0;0;1\r\n", "Wiersz 2, pole „A”: „-1” poza zakresem 0…65535" },
    { "Time2147483648", header() + "0;0;0;0;0;0;0;0;0;2147483648\r\n",
        "Wiersz 2, pole „czas”: „2147483648” poza zakresem -2147483648…2147483647" },
    { "TimeMinus2147483649", header() + "0;0;0;0;0;0;0;0;0;-2147483649\r\n",
        "Wiersz 2, pole „czas”: „-2147483649” poza zakresem -2147483648…2147483647" },
    { "ThirtyDigitPosition", header() + "0;0;0;0;" + QByteArray(30, '9') + ";0;0;0;0;1\r\n",
        "Wiersz 2, pole „D”: „99999999999999999999…” poza zakresem 0…65535" },
    // Step numbers.
    { "StepNumberSkipped", header() + zeroRows(1) + "2;0;0;0;0;0;0;0;0;1\r\n",
        "Wiersz 3, pole „krok”: „2” zamiast 1 (kroki są numerowane po kolei od 0)" },
    { "StepNumbersFromOne", "1;0;0;0;0;0;0;0;0;1\n",
        "Wiersz 1, pole „krok”: „1” zamiast 0 (kroki są numerowane po kolei od 0)" },
    { "NegativeStepNumber", header() + "-1;0;0;0;0;0;0;0;0;1\r\n",
        "Wiersz 2, pole „krok”: „-1” zamiast 0 (kroki są numerowane po kolei od 0)" },
    { "StepNumberNotANumber", header() + "zero;0;0;0;0;0;0;0;0;1\r\n",
        "Wiersz 2, pole „krok”: „zero” nie jest liczbą" },
    // Too big to be a steps table, whatever it holds.
    { "OverTheSizeLimit", header() + QByteArray(StepsCsv::MaxFileSize, ' '),
        "Plik jest za duży na tabelę kroków (ponad 256 KiB)" },
};

INSTANTIATE_TEST_SUITE_P(Files, StepsCsvReaderRefuses, ::testing::ValuesIn(refusals),
    [](const auto& info) { return std::string(info.param.name); });

// ASCII text as a spreadsheet saves it in "Unicode" (UTF-16).
QByteArray utf16(const QByteArray& ascii, bool bigEndian, bool byteOrderMark)
{
    // The mark U+FEFF is stored as FE FF with the high byte first and as FF FE with the low byte
    // first.
    QByteArray bytes = byteOrderMark ? QByteArray(bigEndian ? "\xFE\xFF" : "\xFF\xFE") : QByteArray();
    // An ASCII character gains a zero high byte: "0" (0x30) becomes 00 30 in big-endian order and
    // 30 00 in little-endian. This widening is right for ASCII only, which the header and the
    // number rows are.
    for (const char c : ascii)
        bytes += bigEndian ? QByteArray(1, '\0') + c : QByteArray(1, c) + '\0';
    return bytes;
}

// Files whose fault a plain reading would blame on another field, or on the
// count of fields: the message names the field at fault, or the cause that
// lies in the whole file.
class StepsCsvReaderNamesTheCause : public ::testing::TestWithParam<Refusal> { };

// The same comparison as for the other refusals; only the table differs, holding files where the
// first symptom met is not the cause.
TEST_P(StepsCsvReaderNamesTheCause, NotASymptom)
{
    EXPECT_EQ(decodeError(GetParam().bytes), GetParam().message);
}

// Cut at each semicolon, the first row would give 11 pieces and the second 10, while respecting
// the quotes gives 10 and 9 fields. Both must blame column A, so the quoted value is reported
// before the count of fields. A lone CR is reported for the whole file when the first line already
// ends that way, and otherwise with the line where it begins. Without a byte order mark, UTF-16
// has to be recognised from the zero bytes beside the characters.
const Refusal misleadingFiles[] = {
    // A separator inside quotes belongs to the field that opens them,
    // whichever count of fields it leaves the row with.
    { "QuotedSeparatorThenTenFields", header() + "0;\"1;2\";1;1;1;1;1;1;1;1\r\n",
        "Wiersz 2, pole „A”: „\"1;2\"” nie jest liczbą („;” w cudzysłowie nie rozdziela pól)" },
    { "QuotedSeparatorThenNineFields", header() + "0;\"1;2\";1;1;1;1;1;1;1\r\n",
        "Wiersz 2, pole „A”: „\"1;2\"” nie jest liczbą („;” w cudzysłowie nie rozdziela pól)" },
    { "WholeRowQuoted", header() + "\"0;0;0;0;0;0;0;0;0;1\"\r\n",
        "Wiersz 2, pole „krok”: „\"0;0;0;0;0;0;0;0;0;1…” nie jest liczbą („;” w cudzysłowie nie rozdziela pól)" },
    { "QuotedDecimalCommaInCommaFile", "0,\"1,5\",0,0,0,0,0,0,0,1\n",
        "Wiersz 1, pole „A”: „\"1,5\"” nie jest liczbą całkowitą" },
    // Line ends of a lone CR, in the whole file or from some line on.
    { "CrLineEnds", QByteArray(StepsCsv::Header) + "\r0;0;0;0;0;0;0;0;0;1\r",
        "Plik ma zakończenia wierszy tylko CR; zapisz go z zakończeniami CRLF lub LF" },
    { "CrLineEndsNoHeader", "0;0;0;0;0;0;0;0;0;1\r1;0;0;0;0;0;0;0;0;1\r",
        "Plik ma zakończenia wierszy tylko CR; zapisz go z zakończeniami CRLF lub LF" },
    { "CrLineEndFromLine3", header() + zeroRows(1) + "1;0;0;0;0;0;0;0;0;1\r2;0;0;0;0;0;0;0;0;1\r\n",
        "Wiersz 3 kończy się samym CR (zakończenia wierszy tylko CR); zapisz plik z zakończeniami CRLF lub LF" },
    // UTF-16 either way round, with its byte order mark or without.
    { "Utf16LittleEndian", utf16(header() + zeroRows(2), false, true),
        "Plik nie jest w UTF-8/ASCII (UTF-16?); zapisz tabelę kroków jako CSV w UTF-8" },
    { "Utf16BigEndian", utf16(header() + zeroRows(2), true, true),
        "Plik nie jest w UTF-8/ASCII (UTF-16?); zapisz tabelę kroków jako CSV w UTF-8" },
    { "Utf16WithoutByteOrderMark", utf16(zeroRows(2), false, false),
        "Plik nie jest w UTF-8/ASCII (UTF-16?); zapisz tabelę kroków jako CSV w UTF-8" },
    { "Utf16BigEndianWithoutByteOrderMark", utf16(header(), true, false),
        "Plik nie jest w UTF-8/ASCII (UTF-16?); zapisz tabelę kroków jako CSV w UTF-8" },
};

INSTANTIATE_TEST_SUITE_P(Files, StepsCsvReaderNamesTheCause, ::testing::ValuesIn(misleadingFiles),
    [](const auto& info) { return std::string(info.param.name); });

// A lone CR at the very end, where a line would end anyway, is no line end
// of its own; a zero at the start of a sequence file's bytes is no UTF-16.
TEST(StepsCsvReader, TakesALastCrAndKeepsBinaryApartFromUtf16)
{
    // Nothing follows the CR here. With a second row after it, as in CrLineEndsNoHeader, the same
    // line end is refused.
    EXPECT_EQ(decodeError("0;0;0;0;0;0;0;0;0;1\r"), "accepted, 1 steps");
    // A .seq record of A = 100, B = 32, time 5: zeros, but not beside each character.
    const QByteArray record("\x64\0\x20\0\0\0\0\0\0\0\0\0\0\0\0\0\x05\0\0\0", 20);
    // Asks only that UTF-16 is not blamed; which other message the record gets is left open and is
    // printed if the check fails.
    EXPECT_EQ(decodeError(record).find("UTF-16"), std::string::npos) << decodeError(record);
}
