// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/StepsCsv.h"

#include "model/RunError.h"
#include "model/ShowableText.h"
#include "model/TextRecipe.h"

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace StepsCsv {
namespace {

constexpr std::array<std::string_view, FieldCount> FieldNames { "krok", "A", "B", "C", "D", "E", "F", "G", "H",
    "czas" };
constexpr int StepField = 0;
constexpr int FirstServoField = 1;
constexpr int TimeField = FieldCount - 1;

constexpr std::int64_t MaxPosition = std::numeric_limits<std::uint16_t>::max();
constexpr std::int64_t MinTime = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t MaxTime = std::numeric_limits<std::int32_t>::max();

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
constexpr char LineEnd[] = "\r\n";

void appendNumber(QByteArray& out, std::int64_t value)
{
    char digits[24];
    const auto written = std::to_chars(std::begin(digits), std::end(digits), value);
    out.append(digits, written.ptr - digits);
}

std::string decimal(std::int64_t value)
{
    return std::to_string(value);
}

// A refusal in the language chosen (the window's; the command line's is
// Polish), the file's own text put in as it is.
std::string said(const char* source, const std::vector<std::string>& arguments = {})
{
    std::vector<TextRecipe> filled;
    filled.reserve(arguments.size());
    for (const std::string& argument : arguments)
        filled.emplace_back(QString::fromStdString(argument));
    return TextRecipe("StepsCsv", source, std::move(filled)).text().toStdString();
}

[[noreturn]] void refuse(int line, int field, const std::string& what)
{
    throw RunError(said(QT_TRANSLATE_NOOP("StepsCsv", "Wiersz %1, pole „%2”: %3"),
        { decimal(line), std::string(FieldNames[static_cast<std::size_t>(field)]), what }));
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// What a field holds: spaces and tabs around it and one pair of quotes
// around the value do not count.
std::string_view valueOf(std::string_view field)
{
    field = trimmed(field);
    if (field.size() >= 2 && field.front() == '"' && field.back() == '"')
        field = field.substr(1, field.size() - 2);
    return field;
}

// A text of the user's in the quotes of the language in use: „taniec” in
// Polish, “taniec” in English.
QString inQuotes(const QString& text)
{
    return QCoreApplication::translate("Quotes", "„%1”").arg(text);
}

// A field's text in a message: cut short, and with control, format and
// unassigned characters replaced, so a hostile file can neither flood the
// error box nor turn its text around.
std::string quoted(std::string_view field)
{
    constexpr qsizetype MaxShown = 20;
    // A byte order mark out of place is shown too: fromUtf8() would drop it.
    QStringDecoder fromUtf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    const QString text = fromUtf8(QByteArrayView(field.data(), static_cast<qsizetype>(field.size())));
    const QList<uint> codePoints = text.toUcs4();
    QString shown;
    for (qsizetype i = 0; i < codePoints.size() && i < MaxShown; ++i) {
        char32_t c = codePoints[i];
        if (!isShowable(c))
            c = QChar::ReplacementCharacter;
        shown += QString::fromUcs4(&c, 1);
    }
    if (codePoints.size() > MaxShown)
        shown += QStringLiteral("…");
    return inQuotes(shown).toStdString();
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

struct Number {
    enum Form { Empty, Integer, Fraction, Other } form = Other;
    std::int64_t value = 0; // for Integer; beyond every range when the digits go on
    bool negative = false;
};

Number parse(std::string_view text)
{
    Number number;
    if (text.empty()) {
        number.form = Number::Empty;
        return number;
    }
    std::string_view digits = text;
    if (digits.front() == '-') {
        number.negative = true;
        digits.remove_prefix(1);
    }
    // Saturates far above every limit, so a long run of digits cannot wrap.
    constexpr std::int64_t Huge = std::int64_t { 1 } << 40;
    std::int64_t magnitude = 0;
    std::size_t used = 0;
    while (used < digits.size() && isDigit(digits[used])) {
        magnitude = std::min(Huge, magnitude * 10 + (digits[used] - '0'));
        ++used;
    }
    if (used > 0 && used == digits.size()) {
        number.form = Number::Integer;
        number.value = number.negative ? -magnitude : magnitude;
        return number;
    }
    // "1,5" or "2.0": a number, but not a whole one.
    const std::string_view rest = digits.substr(used);
    if (used > 0 && rest.size() > 1 && (rest.front() == ',' || rest.front() == '.')
        && std::all_of(rest.begin() + 1, rest.end(), isDigit))
        number.form = Number::Fraction;
    return number;
}

std::int64_t numberIn(int line, int field, std::string_view raw, std::int64_t low, std::int64_t high)
{
    const Number number = parse(valueOf(raw));
    switch (number.form) {
    case Number::Empty:
        refuse(line, field, said(QT_TRANSLATE_NOOP("StepsCsv", "brak wartości")));
    case Number::Fraction:
        refuse(
            line, field, said(QT_TRANSLATE_NOOP("StepsCsv", "%1 nie jest liczbą całkowitą"), { quoted(trimmed(raw)) }));
    case Number::Other:
        refuse(line, field, said(QT_TRANSLATE_NOOP("StepsCsv", "%1 nie jest liczbą"), { quoted(trimmed(raw)) }));
    case Number::Integer:
        break;
    }
    // "-0" is 0, wherever a zero may stand.
    if (number.value < low || number.value > high)
        refuse(line, field,
            said(QT_TRANSLATE_NOOP("StepsCsv", "%1 poza zakresem %2…%3"),
                { quoted(trimmed(raw)), decimal(low), decimal(high) }));
    return number.value;
}

bool isNumber(std::string_view field)
{
    return parse(valueOf(field)).form == Number::Integer;
}

bool sameIgnoringCase(std::string_view a, std::string_view b)
{
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

std::vector<std::string_view> linesOf(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (true) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    while (!lines.empty() && trimmed(lines.back()).empty())
        lines.pop_back();
    return lines;
}

// The first line decides; a file of one kind never holds the other
// character, except as a decimal comma in a ";" file. A spreadsheet's
// clipboard separates its cells by tabs.
char separatorOf(std::string_view firstLine)
{
    const auto semicolons = std::count(firstLine.begin(), firstLine.end(), ';');
    const auto commas = std::count(firstLine.begin(), firstLine.end(), ',');
    const auto tabs = std::count(firstLine.begin(), firstLine.end(), '\t');
    if (tabs > semicolons && tabs > commas)
        return '\t';
    return commas > semicolons ? ',' : ';';
}

// A field whose value opens with a double quote runs to the quote that
// closes it, separators inside included, as spreadsheets read it; a quote
// that no other closes on its line is just a character of the field.
void splitFields(std::string_view line, char separator, std::vector<std::string_view>& fields)
{
    fields.clear();
    while (true) {
        std::size_t from = 0;
        while (from < line.size() && isBlank(line[from]))
            ++from;
        if (from < line.size() && line[from] == '"') {
            const std::size_t closing = line.find('"', from + 1);
            if (closing != std::string_view::npos)
                from = closing + 1;
        }
        const std::size_t end = line.find(separator, from);
        fields.push_back(line.substr(0, end));
        if (end == std::string_view::npos)
            break;
        line.remove_prefix(end + 1);
    }
}

// Text of ASCII characters in UTF-16 has a zero byte beside each one;
// in UTF-8 a zero byte is no character of a table.
bool looksLikeUtf16(std::string_view text)
{
    if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF"))
        return true; // its byte order mark, either way round
    const auto isText = [](char c) { return (c >= ' ' && c <= '~') || c == '\t' || c == '\r' || c == '\n'; };
    constexpr std::size_t Looked = 64;
    const std::size_t pairs = std::min(text.size(), Looked) / 2;
    bool littleEndian = pairs > 0;
    bool bigEndian = pairs > 0;
    for (std::size_t i = 0; i < pairs; ++i) {
        const char first = text[2 * i];
        const char second = text[2 * i + 1];
        littleEndian = littleEndian && isText(first) && second == '\0';
        bigEndian = bigEndian && first == '\0' && isText(second);
    }
    return littleEndian || bigEndian;
}

// A CR that is not followed by LF ends a line the way old Mac programs did,
// which this reader does not take: read as one line, such a file would only
// be blamed for its count of fields.
void checkLineEnds(std::string_view text)
{
    for (std::size_t cr = text.find('\r'); cr != std::string_view::npos; cr = text.find('\r', cr + 1)) {
        if (cr + 1 == text.size() || text[cr + 1] == '\n')
            continue;
        const auto line = std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(cr), '\n') + 1;
        if (line == 1)
            throw RunError(said(QT_TRANSLATE_NOOP(
                "StepsCsv", "Plik ma zakończenia wierszy tylko CR; zapisz go z zakończeniami CRLF lub LF")));
        throw RunError(said(QT_TRANSLATE_NOOP("StepsCsv",
                                "Wiersz %1 kończy się samym CR (zakończenia wierszy tylko CR); zapisz plik z "
                                "zakończeniami CRLF lub LF"),
            { decimal(line) }));
    }
}

std::string quotedChar(char c)
{
    return inQuotes(QString(QLatin1Char(c))).toStdString();
}

// Ten fields, and none of them holding a separator. A separator where it
// does not separate is the fault of the field that holds it, even when it
// makes the row's count of fields wrong, so it is looked for first.
void checkShape(int line, std::string_view text, const std::vector<std::string_view>& fields, char separator)
{
    if (trimmed(text).empty())
        refuse(line, StepField, said(QT_TRANSLATE_NOOP("StepsCsv", "pusty wiersz")));
    const char other = separator == ';' ? ',' : ';';
    const std::size_t checked = separator == '\t' ? 0 : std::min<std::size_t>(fields.size(), FieldCount);
    for (std::size_t field = 0; field < checked; ++field) {
        const std::string_view shown = trimmed(fields[field]);
        if (fields[field].find(other) != std::string_view::npos)
            refuse(line, static_cast<int>(field),
                said(QT_TRANSLATE_NOOP("StepsCsv", "%1 zawiera %2, a pola rozdziela %3 (jak w pierwszym wierszu)"),
                    { quoted(shown), quotedChar(other), quotedChar(separator) }));
        // Only quotes keep the separator inside a field.
        if (fields[field].find(separator) != std::string_view::npos)
            refuse(line, static_cast<int>(field),
                parse(valueOf(shown)).form == Number::Fraction
                    ? said(QT_TRANSLATE_NOOP("StepsCsv", "%1 nie jest liczbą całkowitą"), { quoted(shown) })
                    : said(QT_TRANSLATE_NOOP("StepsCsv", "%1 nie jest liczbą (%2 w cudzysłowie nie rozdziela pól)"),
                        { quoted(shown), quotedChar(separator) }));
    }
    const std::string counted = decimal(static_cast<std::int64_t>(fields.size()));
    if (fields.size() < FieldCount)
        refuse(line, static_cast<int>(fields.size()),
            said(QT_TRANSLATE_NOOP("StepsCsv", "brak pola (pól w wierszu: %1 zamiast %2)"),
                { counted, decimal(FieldCount) }));
    if (fields.size() > FieldCount)
        refuse(line, TimeField,
            said(QT_TRANSLATE_NOOP("StepsCsv", "za nim są jeszcze pola (pól w wierszu: %1 zamiast %2)"),
                { counted, decimal(FieldCount) }));
}

void checkHeader(const std::vector<std::string_view>& fields)
{
    for (std::size_t field = 0; field < FieldCount; ++field) {
        if (!sameIgnoringCase(valueOf(fields[field]), FieldNames[field]))
            refuse(1, static_cast<int>(field),
                said(QT_TRANSLATE_NOOP("StepsCsv", "nagłówek %1 zamiast „%2”"),
                    { quoted(trimmed(fields[field])), std::string(FieldNames[field]) }));
    }
}

TStep stepOf(int line, int index, const std::vector<std::string_view>& fields, StepNumbers numbers)
{
    const Number number = parse(valueOf(fields[StepField]));
    if (numbers == StepNumbers::InOrder && number.form != Number::Integer)
        numberIn(line, StepField, fields[StepField], index, index); // says what is wrong
    if (numbers == StepNumbers::InOrder && number.value != index)
        refuse(line, StepField,
            said(QT_TRANSLATE_NOOP("StepsCsv", "%1 zamiast %2 (kroki są numerowane po kolei od 0)"),
                { quoted(trimmed(fields[StepField])), decimal(index) }));

    TStep step {};
    for (int k = 0; k < ServoCount; ++k) {
        const int field = FirstServoField + k;
        step.Servo[k] = static_cast<std::uint16_t>(
            numberIn(line, field, fields[static_cast<std::size_t>(field)], 0, MaxPosition));
    }
    step.Time = static_cast<std::int32_t>(numberIn(line, TimeField, fields[TimeField], MinTime, MaxTime));
    return step;
}

} // namespace

QByteArray encode(const StepTable& table, int count)
{
    if (count > StepCapacity)
        throw RunError("Range check error");
    count = std::max(count, 0);
    std::vector<int> rows(static_cast<std::size_t>(count));
    for (int index = 0; index < count; ++index)
        rows[static_cast<std::size_t>(index)] = index;
    return encodeRows(table, rows);
}

QByteArray encodeRows(const StepTable& table, std::span<const int> indices)
{
    if (std::any_of(indices.begin(), indices.end(), [](int index) { return index < 0 || index >= StepCapacity; }))
        throw RunError("Range check error");
    constexpr qsizetype LongestRow = 66;
    QByteArray out;
    out.reserve(qsizetype { sizeof Header } + 2 + static_cast<qsizetype>(indices.size()) * LongestRow);
    out.append(Header).append(LineEnd);
    for (const int index : indices) {
        const TStep& step = table.Steps[static_cast<std::size_t>(index)];
        appendNumber(out, index);
        for (const std::uint16_t position : step.Servo) {
            out.append(';');
            appendNumber(out, position);
        }
        out.append(';');
        appendNumber(out, step.Time);
        out.append(LineEnd);
    }
    return out;
}

std::vector<TStep> decode(const QByteArray& bytes, StepNumbers numbers)
{
    if (bytes.size() > MaxFileSize)
        throw RunError(said(QT_TRANSLATE_NOOP("StepsCsv", "Plik jest za duży na tabelę kroków (ponad %1 KiB)"),
            { decimal(MaxFileSize / 1024) }));
    std::string_view text(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    if (looksLikeUtf16(text))
        throw RunError(said(QT_TRANSLATE_NOOP(
            "StepsCsv", "Plik nie jest w UTF-8/ASCII (UTF-16?); zapisz tabelę kroków jako CSV w UTF-8")));
    if (text.substr(0, ByteOrderMark.size()) == ByteOrderMark)
        text.remove_prefix(ByteOrderMark.size());
    checkLineEnds(text);

    const std::vector<std::string_view> lines = linesOf(text);
    if (lines.empty())
        refuse(1, StepField, said(QT_TRANSLATE_NOOP("StepsCsv", "plik jest pusty, nie ma w nim kroków")));
    const char separator = separatorOf(lines.front());

    std::vector<std::string_view> fields;
    std::size_t firstRow = 0;
    splitFields(lines.front(), separator, fields);
    if (std::none_of(fields.begin(), fields.end(), isNumber)) {
        checkShape(1, lines.front(), fields, separator);
        checkHeader(fields);
        firstRow = 1;
        if (lines.size() == 1)
            refuse(2, StepField, said(QT_TRANSLATE_NOOP("StepsCsv", "brak kroków, plik ma tylko nagłówek")));
    }

    std::vector<TStep> steps;
    steps.reserve(std::min<std::size_t>(lines.size() - firstRow, StepCapacity));
    for (std::size_t row = firstRow; row < lines.size(); ++row) {
        const int line = static_cast<int>(row) + 1;
        const int index = static_cast<int>(steps.size());
        if (index == StepCapacity)
            refuse(
                line, StepField, said(QT_TRANSLATE_NOOP("StepsCsv", "więcej niż %1 kroki"), { decimal(StepCapacity) }));
        splitFields(lines[row], separator, fields);
        checkShape(line, lines[row], fields, separator);
        steps.push_back(stepOf(line, index, fields, numbers));
    }
    return steps;
}

} // namespace StepsCsv
