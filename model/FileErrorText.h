// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/RunError.h"

#include <QString>

#include <string>

// Why the file work of the newer features (export, import) failed, in
// Polish like the rest of their texts ("to jest folder" where the run time
// says "I/O error 21"). A .seq file's load and save keep the run time's own
// texts ("File not found", "I/O error %d"): those are the program's as it
// has always been.
namespace FileErrorText {

// The reason for a failure that carries the run time's text for its code
// ("File access denied") or a bare system error number ("I/O error 21"):
// fileName is what the failure was about (a folder is called so). Empty for
// a failure with a text of its own, which already says what happened.
std::string reason(const InOutError& failure, const QString& fileName);

} // namespace FileErrorText
