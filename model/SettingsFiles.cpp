// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/SettingsFiles.h"

#include "model/FileErrorText.h"
#include "model/RunError.h"
#include "model/SafeFileWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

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

std::mutex s_inUseMutex;
QString s_privateFolderInUse;

void setPrivateFolderInUse(const QString& folder)
{
    const std::lock_guard<std::mutex> hold(s_inUseMutex);
    s_privateFolderInUse = folder;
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

// The private folder at fd locked for this program, or false when
// another program holds it.
bool lockFolder(int fd)
{
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

// Removes the private folders in `folder` that killed programs left behind
// (their lock is free): folders of ours only, whose contents are ours.
void removeAbandonedFolders(const QString& folder)
{
    DIR* listing = ::opendir(QFile::encodeName(folder).constData());
    if (listing == nullptr)
        return;
    const std::size_t prefixLength = std::strlen(SettingsFiles::PrivatePrefix);
    while (const dirent* entry = ::readdir(listing)) {
        if (std::strncmp(entry->d_name, SettingsFiles::PrivatePrefix, prefixLength) != 0)
            continue;
        const int fd
            = ::openat(::dirfd(listing), entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat status { };
        if (::fstat(fd, &status) == 0 && status.st_uid == ::geteuid() && lockFolder(fd))
            QDir(folder + QLatin1Char('/') + QFile::decodeName(entry->d_name)).removeRecursively();
        ::close(fd);
    }
    ::closedir(listing);
}

} // namespace

QString SettingsFiles::privateFolderInUse()
{
    const std::lock_guard<std::mutex> hold(s_inUseMutex);
    return s_privateFolderInUse;
}

QStringList SettingsFiles::programFiles()
{
    return { QString::fromLatin1(ProgramFile), QStringLiteral("QtProject.conf") };
}

SettingsFiles::Prepared SettingsFiles::prepare(const QString& configFolder, const QStringList& names)
{
    Prepared prepared;
    prepared.m_configFolder = configFolder;
    prepared.m_names = names;
    if (!prepared.makePrivateFolder()) {
        tell(QStringLiteral("brak folderu tymczasowego na ustawienia (%1); ustawienia domyślne")
                 .arg(prepared.m_private ? prepared.m_private->errorString()
                                         : QString::fromLocal8Bit(std::strerror(errno))));
        prepared.m_private.reset();
        return prepared;
    }
    for (const QString& name : names)
        prepared.bringIn(name);
    return prepared;
}

SettingsFiles::Prepared::~Prepared()
{
    if (m_held >= 0)
        ::close(m_held);
}

SettingsFiles::Prepared::Prepared(Prepared&& other) noexcept
    : m_configFolder(std::move(other.m_configFolder))
    , m_names(std::move(other.m_names))
    , m_private(std::move(other.m_private))
    , m_privateParent(std::move(other.m_privateParent))
    , m_held(std::exchange(other.m_held, -1))
    , m_base(std::move(other.m_base))
{
}

SettingsFiles::Prepared& SettingsFiles::Prepared::operator=(Prepared&& other) noexcept
{
    if (this != &other) {
        if (m_held >= 0)
            ::close(m_held);
        m_configFolder = std::move(other.m_configFolder);
        m_names = std::move(other.m_names);
        m_private = std::move(other.m_private);
        m_privateParent = std::move(other.m_privateParent);
        m_held = std::exchange(other.m_held, -1);
        m_base = std::move(other.m_base);
    }
    return *this;
}

SettingsFiles::SettingsFiles(const QString& configFolder, const QStringList& names, QObject* parent)
    : SettingsFiles(prepare(configFolder, names), parent)
{
}

SettingsFiles::SettingsFiles(Prepared prepared, QObject* parent)
    : QObject(parent)
    , m_configFolder(prepared.m_configFolder)
    , m_names(prepared.m_names)
    , m_private(std::move(prepared.m_private))
    , m_privateParent(prepared.m_privateParent)
    , m_held(std::exchange(prepared.m_held, -1))
    , m_base(std::move(prepared.m_base))
{
    if (!m_private) {
        // QSettings is pointed at a folder that can never be made (under a
        // device, not a folder, even for root): nothing is read, and nothing
        // reaches the user's files unchecked.
        pointQSettingsAt(QStringLiteral("/dev/null/kinetar-settings"));
        return;
    }
    // QSettings writes a file anew and renames it into place: its folder changes.
    for (const QString& name : m_names)
        m_watcher.addPath(QFileInfo(m_private->filePath(name)).path());
    pointQSettingsAt(m_private->path());
    setPrivateFolderInUse(m_private->path());
    // The writer takes no signal of the process's: a program that waits for
    // SIGINT on its own thread (play) gets it there.
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    ::pthread_sigmask(SIG_BLOCK, &all, &before);
    m_writer = std::thread([this] { writerLoop(); });
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    m_soon.setSingleShot(true);
    m_soon.setInterval(0);
    connect(&m_soon, &QTimer::timeout, this, [this] { request(); });
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, &m_soon, qOverload<>(&QTimer::start));
}

SettingsFiles::~SettingsFiles()
{
    if (m_writer.joinable()) {
        store();
        {
            const std::lock_guard<std::mutex> hold(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_one();
        m_writer.join();
    }
    if (m_held >= 0)
        ::close(m_held);
    setPrivateFolderInUse(QString());
    pointQSettingsAt(m_configFolder);
}

// In the runtime folder (the user's alone, gone at logout), else among the
// temporary files; locked, so that a later start can tell it from the
// folder of a program that runs.
bool SettingsFiles::Prepared::makePrivateFolder()
{
    // The session's runtime folder where it has one (Qt would make one in
    // /tmp otherwise, with a warning), else the temporary files' folder,
    // where nobody else may remove or rename a folder of ours either.
    const QString base = qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")
        ? QString()
        : QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    const QString folder = base.isEmpty() ? QDir::tempPath() : base;
    m_privateParent = folder;
    // A later start may find the folder between its making and its lock,
    // take it for a killed program's and remove it: then another is made.
    for (int attempt = 0; attempt < 3; ++attempt) {
        m_private
            = std::make_unique<QTemporaryDir>(folder + QLatin1Char('/') + QLatin1String(PrivatePrefix) + "XXXXXX");
        if (!m_private->isValid())
            return false;
        m_held = ::open(QFile::encodeName(m_private->path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        struct stat status { };
        if (m_held >= 0 && lockFolder(m_held) && ::fstat(m_held, &status) == 0 && status.st_nlink > 0)
            return true;
        if (m_held >= 0)
            ::close(m_held);
        m_held = -1;
    }
    return false;
}

void SettingsFiles::Prepared::bringIn(const QString& name)
{
    const QString real = m_configFolder + QLatin1Char('/') + name;
    const QString copy = m_private->filePath(name);
    QDir().mkpath(QFileInfo(copy).path());
    QByteArray bytes;
    try {
        bytes = SafeFileWriter::readOwnFile(real, MaxSize);
    } catch (const InOutError& failure) {
        if (failure.code() != 2) // no file: nothing remembered yet
            tell(QStringLiteral("plik ustawień „%1” pominięty (%2); ustawienia domyślne")
                     .arg(real, reasonOf(failure, real)));
        m_base[name] = QByteArray();
        return;
    }
    QFile file(copy);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        tell(QStringLiteral("plik ustawień „%1” pominięty (%2); ustawienia domyślne").arg(real, file.errorString()));
        file.remove();
        bytes.clear();
    }
    m_base[name] = bytes;
}

std::uint64_t SettingsFiles::request()
{
    std::uint64_t number = 0;
    {
        const std::lock_guard<std::mutex> hold(m_mutex);
        number = ++m_requested;
    }
    m_wake.notify_one();
    return number;
}

void SettingsFiles::store()
{
    if (!m_writer.joinable())
        return;
    const std::uint64_t number = request();
    std::unique_lock<std::mutex> hold(m_mutex);
    m_done.wait(hold, [&] { return m_finished >= number; });
}

void SettingsFiles::writerLoop()
{
    // Named, so that a look at the process (top -H, a test) tells it apart.
    ::pthread_setname_np(::pthread_self(), "kinetar-config");
    // Ours is locked by now, so it is left alone.
    removeAbandonedFolders(m_privateParent);
    for (;;) {
        std::uint64_t number = 0;
        {
            std::unique_lock<std::mutex> hold(m_mutex);
            m_wake.wait(hold, [this] { return m_stopping || m_requested > m_finished; });
            if (m_stopping)
                return;
            number = m_requested;
        }
        for (const QString& name : m_names)
            writeBack(name);
        {
            const std::lock_guard<std::mutex> hold(m_mutex);
            m_finished = number;
        }
        m_done.notify_all();
    }
}

void SettingsFiles::writeBack(const QString& name)
{
    const QString copy = m_private->filePath(name);
    QByteArray& base = m_base[name];
    if (!QFileInfo::exists(copy))
        return; // nothing set
    const QByteArray ours = privateContent(copy);
    if (ours == base)
        return; // nothing new
    const QString real = m_configFolder + QLatin1Char('/') + name;
    // Another program (a second window) may have written the file since:
    // what it changed stays, what this one changed goes over it.
    QByteArray bytes = ours;
    try {
        const QByteArray theirs = SafeFileWriter::readOwnFile(real, MaxSize);
        if (theirs != base)
            bytes = merged(base, ours, theirs);
    } catch (const InOutError&) {
        // Nothing there now, or nothing to take: ours is written.
    }
    if (bytes != ours) {
        // So that QSettings here sees it too, under QSettings' own lock on
        // the file, held for as long as a look and a write in the private
        // folder take (the window's thread may wait for it).
        QLockFile lock(copy + QStringLiteral(".lock"));
        lock.lock();
        if (privateContent(copy) != ours)
            return; // QSettings wrote meanwhile: the next look merges that
        putPrivate(copy, bytes);
    }
    // Told once for each content, and tried again at the next change.
    base = bytes;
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
        tell(QStringLiteral("ustawienia nie zostały zapisane w pliku „%1” (%2)").arg(real, reasonOf(failure, real)));
    }
}
