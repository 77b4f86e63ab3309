// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/StepTable.h"

#include <QByteArray>
#include <QString>

// The sequence as a C99 header for the robot's firmware:
//
//     /* ...the sequence's name and how the step times turn into time... */
//     #ifndef KINETAR_SEQUENCE_H
//     #define KINETAR_SEQUENCE_H
//     #include <stdint.h>
//     #define KINETAR_STEP_COUNT 2
//     const uint16_t kinetar_positions[KINETAR_STEP_COUNT][8] = { { 0, ... }, ... };
//     const int32_t kinetar_step_times[KINETAR_STEP_COUNT] = { 0, 2, };
//     #endif
//
// The tables are definitions with external linkage, so the header belongs in
// one .c file of the firmware; other files declare them extern.
namespace FirmwareHeader {

// The identifiers of one header, each with the caller's prefix in front.
struct Names {
    QByteArray positions; // kinetar_positions
    QByteArray stepTimes; // kinetar_step_times
    QByteArray stepCount; // KINETAR_STEP_COUNT
    QByteArray includeGuard; // KINETAR_SEQUENCE_H
};

// A prefix made safe for C: letters with diacritics lose them ("żółw" gives
// "zolw"), every other character outside A-Z, a-z, 0-9 and "_" becomes "_",
// leading underscores go (such names are reserved to the compiler), a
// leading digit gets "seq" in front, and the result is cut to 20 characters
// and ends with "_" (C99 promises 31 significant characters in external
// names: the two tables' names still differ within them). An empty result
// means no prefix.
QByteArray identifierPrefix(const QString& requested);
Names namesFor(const QString& prefix);

// The sequence's name as the header's comment shows it: everything that could
// end the comment or reach past it ("*", "\", "?" of trigraphs, control and
// format characters, line breaks) becomes "_", and it is cut to 255
// characters; a name without anything to show is "(unnamed)". Other
// non-ASCII letters stay as they are, in UTF-8.
QString commentSafe(const QString& sequenceName);

// The header for Steps[0..count-1]. The text is ASCII apart from the name in
// the comment, lines end with LF. An empty sequence (count < 1, LastStep < 0)
// is refused with a RunError, because C has no arrays of zero elements and a
// header without them would break the firmware that uses them; a count above
// the table's capacity is a range error.
QByteArray encode(const StepTable& table, int count, const QString& sequenceName, const QString& prefix = {});

} // namespace FirmwareHeader
