// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The process's current directory, which the dialogs' lists set: a name
// typed without a path is opened or created there. Paths go to and from the
// system through NativeName, so directories whose names are not UTF-8 can
// be entered too.
namespace WorkingDirectory {

// Makes dir the current directory; throws InOutError with the system's
// reason (and changes nothing) when it cannot be entered.
void enter(const QString& dir);

// The current directory as an absolute path, every byte of its name kept.
QString current();

// dir and name joined with one "/" ("/" + "a.seq" is "/a.seq").
QString join(const QString& dir, const QString& name);

} // namespace WorkingDirectory
