// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/StepTable.h"

#include <QByteArray>
#include <QString>

#include <array>

// The sequence as a C99 header for the robot's firmware:
//
//     /* ...the sequence's name and how the step times turn into time... */
//     #ifndef TANIEC_SEQ_H
//     #define TANIEC_SEQ_H
//     #include <stdint.h>
//     #define TANIEC_STEP_COUNT 2
//     const uint16_t taniec_positions[TANIEC_STEP_COUNT][8] = { { 0, ... }, ... };
//     const int32_t taniec_step_times[TANIEC_STEP_COUNT] = { 0, 2, };
//     #endif
//
// The tables are definitions with external linkage, so the header belongs in
// one .c file of the firmware; other files declare them extern.
namespace FirmwareHeader {

// The identifiers of one header, all made from one name ("taniec"), so that
// the headers of several sequences can be included in one firmware.
struct Names {
    QByteArray positions; // taniec_positions
    QByteArray stepTimes; // taniec_step_times
    QByteArray stepCount; // TANIEC_STEP_COUNT
    QByteArray includeGuard; // TANIEC_SEQ_H
};

// The name a header takes from its sequence's file: the part after the last
// "/" without a ".seq", ".csv" or ".h" at its end (any case), letters with
// diacritics as their base letter ("żółw" gives "zolw"), every other
// character outside A-Z, a-z, 0-9 and "_" made "_", and "_" in front of a
// leading digit: "taniec.seq" gives "taniec", "2 kroki.seq" "_2_kroki". A
// name with nothing left is "sekwencja", as the export's proposed file is.
QByteArray identifierFor(const QString& sequenceFileName);
// Whether a name chosen for the header can stand as it is: a C identifier
// (a letter or "_", then letters, digits and "_").
bool isIdentifier(const QString& name);
// The header's identifiers for a name that is a C identifier.
Names namesFor(const QByteArray& identifier);

// The sequence's name as the header's comment shows it: everything that could
// end the comment or reach past it ("*", "\", "?" of trigraphs, control and
// format characters, line breaks) becomes "_", and it is cut to 255
// characters; a name without anything to show is "(unnamed)". Other
// non-ASCII letters stay as they are, in UTF-8.
QString commentSafe(const QString& sequenceName);

// The header for Steps[0..count-1], its identifiers made from `identifier`
// (a C identifier), or from the sequence's name where it is empty. The text is ASCII apart from the name in
// the comment, lines end with LF. An empty sequence (count < 1, LastStep < 0)
// is refused with a RunError, because C has no arrays of zero elements and a
// header without them would break the firmware that uses them; a count above
// the table's capacity is a range error.
// Each channel with a name in `channelNames` (the robot's profile) gets a
// line of the first comment (" * Channel A: lewe ramię"); without names the
// header is as it always was.
QByteArray encode(const StepTable& table, int count, const QString& sequenceName, const QByteArray& identifier = {},
    const std::array<QString, ServoCount>& channelNames = {});

} // namespace FirmwareHeader
