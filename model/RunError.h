// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <stdexcept>
#include <string>

// A failure inside a handler. It carries the text the error box shows ("File
// not found", "Scrollbar property out of range", ...); the box adds the
// closing full stop.
class RunError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An I/O failure with its numeric code (2 "File not found", 5 "File access
// denied", 101 "Disk full", otherwise "I/O error %d").
class InOutError : public RunError {
public:
    // Codes of our own for sequence files that cannot be taken whole; no
    // system error number reaches them.
    static constexpr int EmptyFile = 1001;
    static constexpr int TooManySteps = 1002;
    // Only regular files are read or replaced: a device, a pipe or a socket
    // offered as a sequence file is refused before anything opens it.
    static constexpr int NotRegularFile = 1003;
    // The name led to another file between the check and the open.
    static constexpr int FileChanged = 1004;
    // In a folder that everybody may write to and that has the sticky bit
    // (/tmp), a link or a file that another user planted there is neither
    // followed nor replaced: it may lead the save onto a file of ours or
    // hand our content to its owner. The text names the link or file.
    static constexpr int UntrustedLink = 1005;
    static constexpr int ForeignFileInSharedFolder = 1006;
    // A file of the kernel's own filesystems (/proc, /sys): reading one may
    // take what is meant for the system (/proc/kmsg) or never end.
    static constexpr int KernelFile = 1007;

    explicit InOutError(int code);
    InOutError(int code, const std::string& text);
    int code() const { return m_code; }

    static std::string textFor(int code);
    // The code and text for a system error number (errno): the numbers that
    // mean the same thing share one of our codes, any other number is shown
    // as "I/O error <errno>".
    static InOutError fromErrno(int error);

private:
    int m_code;
};
