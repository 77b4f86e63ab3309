// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/RunError.h"

#include <cerrno>

// Delegates so that code and text come from one table: InOutError(101) carries "Disk full".
// textFor() is static, so it can run before the object exists.
InOutError::InOutError(int code)
    : InOutError(code, textFor(code))
{
}

// The text is stored as given and not checked against the code, so a caller can name the path or
// limit involved.
InOutError::InOutError(int code, const std::string& text)
    : RunError(text)
    , m_code(code)
{
}

std::string InOutError::textFor(int code)
{
    switch (code) {
    case 2:
        return "File not found";
    case 3:
        return "Invalid filename";
    case 4:
        return "Too many open files";
    case 5:
        return "File access denied";
    case 100:
        return "Read beyond end of file";
    case 101:
        return "Disk full";
    case EmptyFile:
        return "File is empty";
    case TooManySteps:
        return "Too many steps in file (more than 1024)";
    case NotRegularFile:
        return "Not a regular file";
    case FileChanged:
        return "File changed while being opened";
    case KernelFile:
        return "Kernel file (/proc, /sys)";
    // SafeFileWriter throws this code with its own text naming the link; this general wording
    // serves the one-argument constructor.
    case UntrustedLink:
        return "Dowiązanie symboliczne innego użytkownika w folderze wspólnym (z bitem sticky)";
    case ForeignFileInSharedFolder:
        return "Plik innego użytkownika w folderze wspólnym (z bitem sticky)";
    default:
        return "I/O error " + std::to_string(code);
    }
}

// Takes errno as an argument, so a caller that cleans up first must save it before another system
// call changes it.
InOutError InOutError::fromErrno(int error)
{
    switch (error) {
    case ENOENT:
        return InOutError(2);
    case ENAMETOOLONG:
    case EINVAL:
    case ENOTDIR:
    // SafeFileWriter also raises ELOOP itself, after more than 40 links in one path.
    case ELOOP:
        return InOutError(3);
    case EMFILE:
    case ENFILE:
        return InOutError(4);
    case EACCES:
    case EPERM:
    case EROFS:
        return InOutError(5);
    case ENOSPC:
    case EDQUOT:
        return InOutError(101);
    default:
        // Kept apart from the codes above: errno 5 (EIO) is not "File access denied".
        return InOutError(error, "I/O error " + std::to_string(error));
    }
}
