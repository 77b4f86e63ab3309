// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/StepTable.h"

#include <QByteArray>

#include <span>
#include <vector>

// The steps of a sequence as a CSV table for spreadsheets, one row per step:
//
//     krok;A;B;C;D;E;F;G;H;czas
//     0;0;0;0;0;0;0;0;0;0
//     1;100;256;511;0;0;0;0;0;2
//
// "krok" is the step number (0, 1, 2, ...), A..H the eight positions and
// "czas" the step time, all as stored: plain decimal integers, positions
// 0...65535, the time a signed 32-bit number. ";" separates the fields, as
// spreadsheets in a Polish locale expect (their "," is the decimal comma).
namespace StepsCsv {

inline constexpr int FieldCount = 2 + ServoCount;

// The writer's header row, without the line end.
inline constexpr char Header[] = "krok;A;B;C;D;E;F;G;H;czas";

// The largest file worth reading. The longest row the writer produces is 66
// bytes (1023;65535;...;-2147483648 and CRLF), so 1024 rows take under
// 68 KiB; a quarter of a megabyte leaves room for quotes and spaces around
// the values. The caller reads at most MaxFileSize + 1 bytes, so a huge file,
// a FIFO or a device cannot fill the memory, and passes them to decode(),
// which refuses anything longer than MaxFileSize.
inline constexpr qsizetype MaxFileSize = 256 * 1024;

// The header and the rows of Steps[0..count-1], ASCII, every line ended by
// CRLF as RFC 4180 has it (spreadsheets read LF as well). A count of 0 or
// less (LastStep < 0) gives the header alone. A count above the table's
// capacity is a range error: nothing outside the table is read.
QByteArray encode(const StepTable& table, int count);
// The header and the rows of the steps at `indices`, in that order, each
// numbered by its index: the steps a list has selected, for the clipboard.
QByteArray encodeRows(const StepTable& table, std::span<const int> indices);

// Whether the "krok" column must number the rows 0, 1, 2, ... (a file
// imported as the whole sequence) or is ignored (steps pasted among others).
enum class StepNumbers { InOrder, Ignored };

// Reads a steps table back. Accepted beyond what encode() writes:
// - "," as the separator instead of ";": the first line decides (the one of
//   the two it holds more often, ";" on a tie), and every line uses it;
// - no header: the first line is the header when none of its fields is a
//   number; it must then name the ten columns as encode() does, in any case;
// - a UTF-8 byte order mark, LF or CRLF line ends, blank lines at the end;
// - a tab as the separator, as a spreadsheet's clipboard has it (more tabs
//   than ";" and "," on the first line);
// - spaces and tabs around a field, and one pair of double quotes around its
//   value ("12"; inside the quotes the number alone, so a separator inside
//   them belongs to that field and makes it no number);
// - leading zeros ("007" is 7), and "-0" as 0.
// A number is otherwise a run of the digits 0-9, with a leading "-" where it
// is negative (only the time can be). The rows must number their steps 0, 1,
// 2, ... and there must be 1 to 1024 of them, each with exactly ten fields.
//
// A file that breaks any of this is refused whole with a RunError that names
// the line (1-based, the header counted) and the field at fault by its column
// name, in Polish like the rest of the user interface and without a final
// full stop, e.g. Wiersz 3, pole „B”: „5x” nie jest liczbą
// A file that is no table at all for a reason of its own is told so: too
// long, in UTF-16, or with line ends of a lone CR.
// Nothing is returned then; on success the steps in order, which the caller
// copies into Steps[0..n-1], setting LastStep to n - 1.
std::vector<TStep> decode(const QByteArray& bytes, StepNumbers numbers = StepNumbers::InOrder);

} // namespace StepsCsv
