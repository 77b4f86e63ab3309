// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/SettingsFiles.h"

#include "model/FileErrorText.h"
#include "model/RunError.h"
#include "model/SafeFileWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void tell(const QString& text)
{
    std::fprintf(stderr, "kinetar: %s\n", text.toLocal8Bit().constData());
}

// Why, in Polish as the program's other texts of its own files.
QString reasonOf(const InOutError& failure, const QString& path)
{
    const std::string reason = FileErrorText::reason(failure, path);
    return QString::fromStdString(reason.empty() ? std::string(failure.what()) : reason);
}

void pointQSettingsAt(const QString& folder)
{
    // Native is Ini's twin here; both are set, so that either finds the folder.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);
}

QByteArray privateContent(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool putPrivate(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// What another program wrote (theirs) with the keys that this one changed
// since base (in ours) put over it, as QSettings merges a file that changed
// under it.
QByteArray merged(const QByteArray& base, const QByteArray& ours, const QByteArray& theirs)
{
    const QTemporaryDir scratch;
    const QString basePath = scratch.filePath(QStringLiteral("base.conf"));
    const QString oursPath = scratch.filePath(QStringLiteral("ours.conf"));
    const QString mergedPath = scratch.filePath(QStringLiteral("merged.conf"));
    if (!scratch.isValid() || !putPrivate(basePath, base) || !putPrivate(oursPath, ours)
        || !putPrivate(mergedPath, theirs))
        return ours;
    {
        const QSettings before(basePath, QSettings::IniFormat);
        const QSettings after(oursPath, QSettings::IniFormat);
        QSettings result(mergedPath, QSettings::IniFormat);
        QStringList keys = before.allKeys() + after.allKeys();
        keys.removeDuplicates();
        for (const QString& key : keys) {
            if (!after.contains(key))
                result.remove(key);
            else if (!before.contains(key) || before.value(key) != after.value(key))
                result.setValue(key, after.value(key));
        }
    }
    return privateContent(mergedPath);
}

} // namespace

QStringList SettingsFiles::programFiles()
{
    return { QStringLiteral("Kinetar/Kinetar.conf"), QStringLiteral("Unknown Organization/Kinetar.conf"),
        QStringLiteral("QtProject.conf") };
}

SettingsFiles::SettingsFiles(const QString& configFolder, const QStringList& names, QObject* parent)
    : QObject(parent)
    , m_configFolder(configFolder)
    , m_names(names)
{
    if (!m_private.isValid()) {
        tell(QStringLiteral("brak folderu tymczasowego na ustawienia (%1); ustawienia domyślne")
                 .arg(m_private.errorString()));
        // QSettings is pointed at a folder that can never be made (under a
        // device, not a folder, even for root): nothing is read, and nothing
        // reaches the user's files unchecked.
        pointQSettingsAt(QStringLiteral("/dev/null/kinetar-settings"));
        return;
    }
    for (const QString& name : m_names)
        bringIn(name);
    pointQSettingsAt(m_private.path());
    // QSettings writes a file anew and renames it into place: the folder changes.
    m_soon.setSingleShot(true);
    m_soon.setInterval(0);
    connect(&m_soon, &QTimer::timeout, this, &SettingsFiles::store);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, &m_soon, qOverload<>(&QTimer::start));
}

SettingsFiles::~SettingsFiles()
{
    store();
    pointQSettingsAt(m_configFolder);
}

void SettingsFiles::bringIn(const QString& name)
{
    const QString real = m_configFolder + QLatin1Char('/') + name;
    const QString copy = m_private.filePath(name);
    const QString folder = QFileInfo(copy).path();
    QDir().mkpath(folder);
    m_watcher.addPath(folder);
    QByteArray bytes;
    try {
        bytes = SafeFileWriter::readOwnFile(real, MaxSize);
    } catch (const InOutError& failure) {
        if (failure.code() != 2) // no file: nothing remembered yet
            tell(QStringLiteral("plik ustawień „%1” pominięty (%2); ustawienia domyślne")
                     .arg(real, reasonOf(failure, real)));
        m_stored[name] = QByteArray();
        return;
    }
    QFile file(copy);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        tell(QStringLiteral("plik ustawień „%1” pominięty (%2); ustawienia domyślne").arg(real, file.errorString()));
        file.remove();
        bytes.clear();
    }
    m_stored[name] = bytes;
}

void SettingsFiles::store()
{
    if (!m_private.isValid())
        return;
    for (const QString& name : m_names) {
        const QString copy = m_private.filePath(name);
        if (!QFileInfo::exists(copy))
            continue; // nothing set
        QByteArray bytes = privateContent(copy);
        QByteArray& stored = m_stored[name];
        if (bytes == stored)
            continue;
        const QString real = m_configFolder + QLatin1Char('/') + name;
        // Another program (a second window) may have written the file
        // since: what it changed stays, what this one changed goes over it.
        try {
            const QByteArray theirs = SafeFileWriter::readOwnFile(real, MaxSize);
            if (theirs != stored) {
                bytes = merged(stored, bytes, theirs);
                putPrivate(copy, bytes);
            }
        } catch (const InOutError&) {
            // Nothing there now, or nothing to take: ours is written.
        }
        // Told once for each content, and tried again at the next change.
        stored = bytes;
        try {
            // Another user's settings (root in their home) are theirs: not
            // read, and not replaced by ours either.
            struct stat status { };
            if (::lstat(QFile::encodeName(real).constData(), &status) == 0 && S_ISREG(status.st_mode)
                && status.st_uid != ::geteuid())
                throw InOutError(InOutError::ForeignFileInSharedFolder, "należy do innego użytkownika");
            QDir().mkpath(QFileInfo(real).path());
            SafeFileWriter::writeFile(real, bytes, SafeFileWriter::LastLink::Replace);
        } catch (const InOutError& failure) {
            tell(
                QStringLiteral("ustawienia nie zostały zapisane w pliku „%1” (%2)").arg(real, reasonOf(failure, real)));
        }
    }
}
