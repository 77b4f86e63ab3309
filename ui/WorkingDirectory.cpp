#include "ui/WorkingDirectory.h"

#include "model/RunError.h"

#include <QFile>

#include <cerrno>
#include <unistd.h>

namespace WorkingDirectory {

void enter(const QString& dir)
{
    // chdir, not QDir::setCurrent: the error box needs the system's reason.
    if (::chdir(QFile::encodeName(dir).constData()) != 0)
        throw InOutError::fromErrno(errno);
}

QString join(const QString& dir, const QString& name)
{
    if (dir.endsWith(QLatin1Char('/')))
        return dir + name;
    return dir + QLatin1Char('/') + name;
}

} // namespace WorkingDirectory
