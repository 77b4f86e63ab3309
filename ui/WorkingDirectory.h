#pragma once

#include <QString>

// The process's current directory, which the dialogs' lists set: a name
// typed without a path is opened or created there.
namespace WorkingDirectory {

// Makes dir the current directory; throws InOutError with the system's
// reason (and changes nothing) when it cannot be entered.
void enter(const QString& dir);

// dir and name joined with one "/" ("/" + "a.seq" is "/a.seq").
QString join(const QString& dir, const QString& name);

} // namespace WorkingDirectory
