// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/filedialogs/WorkingDirectory.h"

#include "model/NativeName.h"
#include "model/RunError.h"

#include <QByteArray>
#include <QDir>

#include <cerrno>
#include <climits>
#include <unistd.h>

namespace WorkingDirectory {

void enter(const QString& dir)
{
    // chdir, not QDir::setCurrent: the error box needs the system's reason.
    if (::chdir(NativeName::encode(dir).constData()) != 0)
        throw InOutError::fromErrno(errno);
}

QString current()
{
    QByteArray path(PATH_MAX, Qt::Uninitialized);
    if (::getcwd(path.data(), size_t(path.size())) == nullptr)
        return QDir::currentPath(); // removed or too deep: Qt's best guess
    path.truncate(qsizetype(qstrlen(path.constData())));
    return NativeName::decode(path);
}

QString join(const QString& dir, const QString& name)
{
    if (dir.endsWith(QLatin1Char('/')))
        return dir + name;
    return dir + QLatin1Char('/') + name;
}

} // namespace WorkingDirectory
