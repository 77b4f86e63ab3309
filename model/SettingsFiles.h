// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

// The settings files of the user's scope (the program's QSettings and Qt's
// own, its file dialog's among them) under the rules the program keeps for
// its own files. QSettings itself would open whatever stands under the name
// (a FIFO hangs the start, a device is read, a 200 MB file is read whole on
// the window's thread) and write through a symbolic link onto its target.
// So QSettings is pointed at a private folder of this object's instead (in
// the session's runtime folder, which only the user may enter and which
// goes at logout, else among the temporary files), and this object carries
// the files between the two:
//   - at its start each named file is read under SafeFileWriter::readOwnFile's
//     rules (links followed only where the kernel's rule for shared folders
//     would, only a regular file of ours, at most MaxSize bytes); anything
//     else is left unused, told in one line on the standard error, and the
//     settings start from their defaults;
//   - a file that QSettings has changed in the private folder is written
//     back soon after, on a thread of its own (a synced write may take long,
//     a network home for ever), replacing the name in its own folder (never
//     the target of a link under it), and again when this object goes.
// The private folder is held locked while this object lives; one that a
// killed program left behind is removed by the next start, on the writer's
// thread, so that the start does not wait for it.
// One such object at a time, made before anything reads a setting.
class SettingsFiles : public QObject {
    Q_OBJECT

public:
    static constexpr qsizetype MaxSize = qsizetype { 1 } << 20;
    // The program's own file within the config folder (QSettings' for the
    // organisation and program "Kinetar").
    static constexpr const char* ProgramFile = "Kinetar/Kinetar.conf";
    // What the private folders' names start with in the runtime folder.
    static constexpr const char* PrivatePrefix = "kinetar-settings-";

    // The file work of the start: the private folder made and locked, and
    // the named files read and carried into it. It needs no event loop, nor
    // the application object, so the window program does it on another
    // thread while Qt connects to the display (see prepare).
    class Prepared {
    public:
        Prepared() = default;
        ~Prepared();
        Prepared(Prepared&& other) noexcept;
        Prepared& operator=(Prepared&& other) noexcept;
        Prepared(const Prepared&) = delete;
        Prepared& operator=(const Prepared&) = delete;

    private:
        friend class SettingsFiles;
        bool makePrivateFolder();
        void bringIn(const QString& name);

        QString m_configFolder;
        QStringList m_names;
        std::unique_ptr<QTemporaryDir> m_private; // none: no folder could be made
        QString m_privateParent;
        int m_held = -1;
        std::map<QString, QByteArray> m_base;
    };
    // names: the files' paths within configFolder ("Kinetar/Kinetar.conf").
    // Safe on any thread; what it cannot use it tells on the standard error.
    static Prepared prepare(const QString& configFolder, const QStringList& names);

    // Points QSettings at the prepared folder and starts the writer; on the
    // thread that the object lives on, before anything reads a setting.
    explicit SettingsFiles(Prepared prepared, QObject* parent = nullptr);
    SettingsFiles(const QString& configFolder, const QStringList& names, QObject* parent = nullptr);
    // Writes back what changed; QSettings finds the user's files where it did before.
    ~SettingsFiles() override;
    SettingsFiles(const SettingsFiles&) = delete;
    SettingsFiles& operator=(const SettingsFiles&) = delete;

    // Writes back every file that QSettings changed since it was read or
    // last written, and returns once that is done.
    void store();

    // The program's settings files within the user's config folder: ours
    // and Qt's own (the file dialog's).
    static QStringList programFiles();

    // The private folder that QSettings is pointed at while such an object
    // lives; empty while none does (or when it has none). On any thread.
    static QString privateFolderInUse();

private:
    // Hands the writer a look at the private folder; returns its number.
    std::uint64_t request();
    void writerLoop();
    // On the writer's thread.
    void writeBack(const QString& name);

    const QString m_configFolder;
    const QStringList m_names;
    std::unique_ptr<QTemporaryDir> m_private;
    QString m_privateParent; // where killed programs' private folders may be left
    int m_held = -1; // the private folder, locked while we live
    QFileSystemWatcher m_watcher;
    QTimer m_soon;

    // Between the window's thread and the writer.
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::uint64_t m_requested = 0;
    std::uint64_t m_finished = 0;
    bool m_stopping = false;
    // The writer's alone: each private file as it was when last carried
    // over (or read in), the base of what QSettings changed since.
    std::map<QString, QByteArray> m_base;
    std::thread m_writer;
};
