// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// Reading a file that the user names, where anything may stand under the
// name: only a regular file is opened at all. Opening anything else can do
// harm: a serial device raises DTR (which resets many robot boards), a
// terminal may become the program's controlling terminal (and hanging it up
// would end the program with the unsaved sequence), a FIFO's writer is let
// go or the reader waits for one forever. So the name is checked first, the
// file is opened without a controlling terminal and without waiting, and the
// descriptor is checked again in case the name was pointed elsewhere in
// between.
namespace RegularFile {

// The whole file, or its first `limit` bytes: a file that is longer than
// anything the caller takes is known to be so from limit + 1 bytes without
// reading it all into memory. Read-only, so a read-only file reads. Failures
// are InOutError: the system's reason, NotRegularFile for a directory, a
// device, a FIFO or a socket, FileChanged when the name led to another file
// between the check and the open.
QByteArray readAtMost(const QString& fileName, qsizetype limit);

// The same checks, and the open descriptor (read-only, non-blocking,
// close-on-exec) for a reader that cannot take the bytes whole, such as a
// decoder that opens /proc/self/fd/N: the caller closes it.
int openForReading(const QString& fileName);

} // namespace RegularFile
