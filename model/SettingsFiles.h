// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <map>

// The settings files of the user's scope (the program's QSettings and Qt's
// own, its file dialog's among them) under the rules the program keeps for
// its own files. QSettings itself would open whatever stands under the name
// (a FIFO hangs the start, a device is read, a 200 MB file is read whole on
// the window's thread) and write through a symbolic link onto its target.
// So QSettings is pointed at a private folder of this object's instead, and
// this object carries the files between the two:
//   - at its start each named file is read under SafeFileWriter::readOwnFile's
//     rules (links followed only where the kernel's rule for shared folders
//     would, only a regular file of ours, at most MaxSize bytes); anything
//     else is left unused, told in one line on the standard error, and the
//     settings start from their defaults;
//   - a file that QSettings has changed in the private folder is written
//     back soon after, replacing the name in its own folder (never the
//     target of a link under it), and again when this object goes.
// One such object at a time, made before anything reads a setting.
class SettingsFiles : public QObject {
    Q_OBJECT

public:
    static constexpr qsizetype MaxSize = qsizetype { 1 } << 20;

    // names: the files' paths within configFolder ("Kinetar/Kinetar.conf").
    SettingsFiles(const QString& configFolder, const QStringList& names, QObject* parent = nullptr);
    // Writes back what changed; QSettings finds the user's files where it did before.
    ~SettingsFiles() override;
    SettingsFiles(const SettingsFiles&) = delete;
    SettingsFiles& operator=(const SettingsFiles&) = delete;

    // Writes back every file that QSettings changed since it was read or last written.
    void store();

    // The program's settings files within the user's config folder: ours
    // (the one without an organisation is the main window's) and Qt's own
    // (the file dialog's).
    static QStringList programFiles();

private:
    void bringIn(const QString& name);

    const QString m_configFolder;
    const QStringList m_names;
    QTemporaryDir m_private;
    std::map<QString, QByteArray> m_stored; // each file as it stands under the real name
    QFileSystemWatcher m_watcher;
    QTimer m_soon;
};
