// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Folders of many entries for the listing benchmarks: made once under a
// base folder and reused by later runs.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

enum class EntryKind { Files, TableFiles, Folders };

inline const char* kindName(EntryKind kind)
{
    switch (kind) {
    case EntryKind::Files:
        return "files";
    case EntryKind::TableFiles:
        return "csv-files";
    case EntryKind::Folders:
        break;
    }
    return "subfolders";
}

// base/<count>-<kind>, holding count empty ".seq" files, ".csv" files (what
// the export and import dialogs list) or count subfolders.
inline QString manyEntries(const QString& base, int count, EntryKind kind)
{
    const QString dir = QStringLiteral("%1/%2-%3").arg(base).arg(count).arg(QLatin1String(kindName(kind)));
    const QByteArray done = QFile::encodeName(dir + QStringLiteral("/.complete"));
    if (::access(done.constData(), F_OK) == 0)
        return dir;
    QDir().mkpath(dir);
    for (int i = 0; i < count; ++i) {
        // Mixed case, so the case-insensitive order has work to do.
        const QByteArray name = QFile::encodeName(dir) + (i % 2 ? "/Taniec-" : "/ruch-") + QByteArray::number(i)
            + (kind == EntryKind::Files             ? ".seq"
                    : kind == EntryKind::TableFiles ? ".csv"
                                                    : "");
        const bool file = kind != EntryKind::Folders;
        const int made
            = file ? ::open(name.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644) : ::mkdir(name.constData(), 0755);
        if (made < 0 && errno != EEXIST) {
            std::perror(name.constData());
            std::exit(1);
        }
        if (file)
            ::close(made);
    }
    ::close(::open(done.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    return dir;
}
