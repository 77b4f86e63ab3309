// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CommandStreams.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

// Results go to `out` with no check at each write; finish() finds a failure afterwards, so a
// command calls it last and returns what it gives.
void CommandStreams::write(const QByteArray& bytes) const
{
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), out);
}

void CommandStreams::print(const QString& text) const
{
    write(text.toLocal8Bit());
}

void CommandStreams::tell(const QString& text) const
{
    const QByteArray line = (command + QStringLiteral(": ") + text + QLatin1Char('\n')).toLocal8Bit();
    std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), err);
    std::fflush(err);
}

int CommandStreams::finish(int status) const
{
    // The flush reports only its own failure; ferror() also remembers one from an earlier write.
    if (std::fflush(out) == 0 && !std::ferror(out))
        return status;
    tell(QStringLiteral("cannot write to standard output: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
    return EXIT_FAILURE;
}
