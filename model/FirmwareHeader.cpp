// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/FirmwareHeader.h"

#include "model/RunError.h"
#include "model/ShowableText.h"

#include <QList>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>

namespace FirmwareHeader {
namespace {

constexpr qsizetype MaxShownName = 255;

bool isIdentifierChar(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
        || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_');
}

// Letters with diacritics as their base letter. "ł" has no decomposition and
// is the one Polish letter that needs its own rule.
QString withoutDiacritics(const QString& text)
{
    QString plain;
    for (const QChar c : text.normalized(QString::NormalizationForm_KD)) {
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        if (c == QChar(0x0142))
            plain += QLatin1Char('l');
        else if (c == QChar(0x0141))
            plain += QLatin1Char('L');
        else
            plain += c;
    }
    return plain;
}

void appendNumber(QByteArray& out, std::int64_t value)
{
    char digits[24];
    const auto written = std::to_chars(std::begin(digits), std::end(digits), value);
    out.append(digits, written.ptr - digits);
}

// The time as a C constant of type int32_t. The smallest value is spelled
// INT32_MIN: "-2147483648" is the negation of a constant too big for a 32-bit
// long on some compilers.
void appendTime(QByteArray& out, std::int32_t time)
{
    if (time == std::numeric_limits<std::int32_t>::min())
        out.append("INT32_MIN");
    else
        appendNumber(out, time);
}

QByteArray timingComment(
    const QString& sequenceName, const Names& names, const std::array<QString, ServoCount>& channelNames)
{
    QByteArray text;
    text.append("/* Motion sequence of the eight-servo robot, written by Kinetar.\n");
    text.append(" * Sequence: ").append(commentSafe(sequenceName).toUtf8()).append("\n");
    // A name goes through the same filter as the sequence's: it cannot end the comment.
    for (int k = 0; k < ServoCount; ++k) {
        const QString& name = channelNames[static_cast<std::size_t>(k)];
        if (!name.trimmed().isEmpty())
            text.append(" * Channel ")
                .append(static_cast<char>('A' + k))
                .append(": ")
                .append(commentSafe(name).toUtf8())
                .append("\n");
    }
    text.append(" *\n");
    text.append(" * ").append(names.positions).append("[s][k] is the position of servo k (0..7 = A..H) in step s,\n");
    text.append(" * ").append(names.stepTimes).append("[s] the time of step s. Playback sends one pose every\n");
    text.append(" * 50 ms (a tick) and starts from step 0, the starting pose, whose time is not used:\n");
    text.append(" * - step 1 moves for Time seconds (Time x 20 ticks);\n");
    text.append(" * - every later step moves for Time x 0.5 s (Time x 10 ticks), but a step that\n");
    text.append(" *   follows a jump lasts 1 s (20 ticks) whatever its time;\n");
    text.append(" * - a Time of 1 is a jump: the pose is taken at once and held for 1 s (20 ticks)\n");
    text.append(" *   when it is step 1 or follows a jump, for 0.5 s (10 ticks) after a move.\n");
    text.append(" * Define the tables in one .c file only: include this header there and\n");
    text.append(" * declare them extern elsewhere.\n");
    text.append(" */\n");
    return text;
}

} // namespace

QByteArray identifierFor(const QString& sequenceFileName)
{
    QString base = sequenceFileName.mid(sequenceFileName.lastIndexOf(QLatin1Char('/')) + 1).trimmed();
    for (const char* known : { ".seq", ".csv", ".h" }) {
        if (base.endsWith(QLatin1String(known), Qt::CaseInsensitive)) {
            base.chop(qsizetype(qstrlen(known)));
            break;
        }
    }
    QString identifier;
    for (const QChar c : withoutDiacritics(base))
        identifier += isIdentifierChar(c) ? c : QLatin1Char('_');
    if (identifier.isEmpty())
        return QByteArrayLiteral("sekwencja");
    if (identifier.front().isDigit())
        identifier.prepend(QLatin1Char('_'));
    return identifier.toLatin1();
}

bool isIdentifier(const QString& name)
{
    if (name.isEmpty() || name.front().isDigit())
        return false;
    return std::all_of(name.begin(), name.end(), isIdentifierChar);
}

Names namesFor(const QByteArray& identifier)
{
    const QByteArray upper = identifier.toUpper();
    return { identifier + "_positions", identifier + "_step_times", upper + "_STEP_COUNT", upper + "_SEQ_H" };
}

QString commentSafe(const QString& sequenceName)
{
    QString shown;
    qsizetype length = 0;
    for (char32_t c : sequenceName.toUcs4()) {
        if (length == MaxShownName) {
            shown += QStringLiteral("...");
            break;
        }
        // "*" could end the comment or open another, "\" joins the next line
        // to this one, "??/" is a backslash in C99's trigraphs.
        if (!isShowable(c) || c == U'*' || c == U'\\' || c == U'?')
            c = U'_';
        shown += QString::fromUcs4(&c, 1);
        ++length;
    }
    if (shown.trimmed().isEmpty())
        return QStringLiteral("(unnamed)");
    return shown;
}

QByteArray encode(const StepTable& table, int count, const QString& sequenceName, const QByteArray& identifier,
    const std::array<QString, ServoCount>& channelNames)
{
    if (count > StepCapacity)
        throw RunError("Range check error");
    if (count < 1)
        throw RunError("Sekwencja nie ma kroków, a tablica w C nie może być pusta");
    const Names names = namesFor(identifier.isEmpty() ? identifierFor(sequenceName) : identifier);

    QByteArray out = timingComment(sequenceName, names, channelNames);
    out.append("#ifndef ").append(names.includeGuard).append('\n');
    out.append("#define ").append(names.includeGuard).append("\n\n");
    out.append("#include <stdint.h>\n\n");
    out.append("#define ").append(names.stepCount).append(' ');
    appendNumber(out, count);
    out.append("\n\n");

    out.append("const uint16_t ").append(names.positions).append('[').append(names.stepCount).append("][8] = {\n");
    out.append("    /*    A,     B,     C,     D,     E,     F,     G,     H       step */\n");
    for (int index = 0; index < count; ++index) {
        const TStep& step = table.Steps[static_cast<std::size_t>(index)];
        out.append("    { ");
        for (int k = 0; k < ServoCount; ++k) {
            if (k > 0)
                out.append(", ");
            QByteArray number;
            appendNumber(number, step.Servo[k]);
            out.append(number.rightJustified(5));
        }
        out.append(" }, /* ");
        appendNumber(out, index);
        out.append(" */\n");
    }
    out.append("};\n\n");

    out.append("const int32_t ").append(names.stepTimes).append('[').append(names.stepCount).append("] = {\n");
    for (int index = 0; index < count; ++index) {
        out.append("    ");
        appendTime(out, table.Steps[static_cast<std::size_t>(index)].Time);
        out.append(", /* ");
        appendNumber(out, index);
        out.append(" */\n");
    }
    out.append("};\n\n");
    out.append("#endif /* ").append(names.includeGuard).append(" */\n");
    return out;
}

} // namespace FirmwareHeader
