// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/RecoveryStore.h"

#include "editor/MusicTrack.h"
#include "editor/SequenceDocument.h"
#include "editor/SequenceEditor.h"
#include "model/ErrorSink.h"
#include "model/FileErrorText.h"
#include "model/NativeName.h"
#include "model/RegularFile.h"
#include "model/RunError.h"
#include "model/SafeFileWriter.h"
#include "model/SequenceFile.h"
#include "model/ShowableText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A program name is a file's name; anything longer was not written by us.
constexpr qsizetype MaxNameFileSize = 4096;
// Where a program id is taken (several programs in containers that share
// one home may have the same process id), the next suffix is tried.
constexpr int MaxKeySuffix = 100;
// A name taken or replaced between the open and the lock is tried again.
constexpr int LockAttempts = 10;

QString failureText(const QString& reason)
{
    return QCoreApplication::translate("RecoveryStore", "Kopia niezapisanej sekwencji nie powstała: ") + reason;
}

bool exists(const QString& path)
{
    struct stat status { };
    return ::lstat(NativeName::encode(path).constData(), &status) == 0;
}

void removeFile(const QString& path)
{
    ::unlink(NativeName::encode(path).constData());
}

// The lock file at path, created if need be and locked: the descriptor, or
// -1 when another program holds it (or something other than a regular file
// stands under the name). The lock is checked to sit on the file that
// carries the name now, not on one that a finishing program removed in
// between.
int lockedFile(const QString& path)
{
    const QByteArray name = NativeName::encode(path);
    for (int attempt = 0; attempt < LockAttempts; ++attempt) {
        struct stat named { };
        if (::lstat(name.constData(), &named) == 0 && !S_ISREG(named.st_mode))
            return -1;
        const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
        if (fd < 0) {
            if (errno == ELOOP)
                return -1;
            throw InOutError::fromErrno(errno);
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            if (error == EWOULDBLOCK)
                return -1;
            throw InOutError::fromErrno(error);
        }
        struct stat held { };
        if (::fstat(fd, &held) == 0 && ::lstat(name.constData(), &named) == 0 && held.st_dev == named.st_dev
            && held.st_ino == named.st_ino && S_ISREG(held.st_mode))
            return fd;
        ::close(fd);
    }
    return -1;
}

// Why an existing folder is not to be used, or an empty text. One that
// another user owns, or that others may write to, is not: they could read
// the sequence or plant files in it, to be written or offered there.
QString folderRefusal(const QString& directory)
{
    struct stat status { };
    if (::lstat(NativeName::encode(directory).constData(), &status) != 0 || !S_ISDIR(status.st_mode))
        return QCoreApplication::translate("RecoveryStore", "„%1” nie jest folderem").arg(directory);
    if (status.st_uid != ::geteuid())
        return QCoreApplication::translate("RecoveryStore", "folder „%1” należy do innego użytkownika").arg(directory);
    if (status.st_mode & (S_IWGRP | S_IWOTH))
        return QCoreApplication::translate("RecoveryStore", "do folderu „%1” mogą pisać inni użytkownicy")
            .arg(directory);
    return {};
}

// The folder is made private (0700) when it is made.
void prepareDirectory(const QString& directory)
{
    const QFileInfo where(directory);
    QDir().mkpath(where.path());
    const QByteArray name = NativeName::encode(directory);
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
        throw RunError(failureText(QCoreApplication::translate("RecoveryStore", "nie można utworzyć folderu „%1” (%2)")
                                       .arg(directory, QString::fromStdString(InOutError::fromErrno(errno).what())))
                           .toStdString());
    const QString refusal = folderRefusal(directory);
    if (!refusal.isEmpty())
        throw RunError(failureText(refusal).toStdString());
}

// A leftover's files, the sequence first (a name file alone is nothing to
// offer), with the temporary files of its writer's killed writes; its lock
// stays to its holder.
void removeLeftoverFiles(const QString& key)
{
    for (const QString& extension : { QStringLiteral(".seq"), QStringLiteral(".name"), QStringLiteral(".kinetar") }) {
        removeFile(key + extension);
        SafeFileWriter::removeAbandonedTemporaries(key + extension);
    }
}

// The lock file's descriptor, closed (the lock file itself removed first,
// when asked) on every way out.
class HeldLock {
public:
    explicit HeldLock(int fd)
        : m_fd(fd)
    {
    }
    ~HeldLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;
    bool held() const { return m_fd >= 0; }
    void removeAndRelease(const QString& key)
    {
        removeFile(key + QStringLiteral(".lock"));
        ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd;
};

// What a name in the folder is: a copy ("4711.seq"), a lock ("4711-2.lock"),
// a temporary file of a write of a copy's files
// (".4711.seq.kinetar-save-AbC123", ".4711.kinetar.kinetar-save-AbC123"),
// or nothing of ours. key is the part
// that names the writer ("4711", "4711-2").
enum class Part { None, Sequence, Lock, Temporary };

Part partOf(const char* entry, QByteArray& key)
{
    QByteArrayView name(entry);
    const bool hidden = name.startsWith('.');
    if (hidden)
        name = name.sliced(1);
    const auto digitsFrom = [&](qsizetype from) {
        qsizetype at = from;
        while (at < name.size() && name[at] >= '0' && name[at] <= '9')
            ++at;
        return at;
    };
    qsizetype end = digitsFrom(0);
    if (end == 0)
        return Part::None;
    if (end < name.size() && name[end] == '-') {
        const qsizetype suffixEnd = digitsFrom(end + 1);
        if (suffixEnd == end + 1)
            return Part::None;
        end = suffixEnd;
    }
    key = name.first(end).toByteArray();
    const QByteArrayView rest = name.sliced(end);
    if (!hidden)
        return rest == ".seq" ? Part::Sequence : rest == ".lock" ? Part::Lock : Part::None;
    for (const QByteArrayView file : { QByteArrayView(".seq"), QByteArrayView(".name"), QByteArrayView(".kinetar") }) {
        if (rest.startsWith(file) && rest.sliced(file.size()).startsWith(QByteArrayView(SafeFileWriter::TemporaryMark)))
            return Part::Temporary;
    }
    return Part::None;
}

// At most this many leftovers of writers that ended with nothing unsaved
// are cleared away at one start, so that a folder full of them cannot hold
// the start up; the rest go at the next ones.
constexpr int MaxClearedAtOnce = 100;

} // namespace

RecoveryStore::RecoveryStore(SequenceEditor& editor, const QString& directory, QObject* parent)
    : QObject(parent)
    , m_editor(editor)
    , m_directory(directory)
    , m_writer([this] { writerLoop(); })
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &RecoveryStore::flush);
    // Whatever changes the sequence (its records, its rows, its name) or
    // whether it is unsaved: the document tells it all in one notification.
    // The step the editor stands on is no part of the copy.
    connect(&m_editor.document(), &SequenceDocument::changed, this, [this](const SequenceChange& change) {
        if (change.kind != SequenceChange::Kind::CurrentStep)
            changed();
    });
}

RecoveryStore::~RecoveryStore()
{
    {
        const std::lock_guard<std::mutex> hold(m_queueMutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_writer.join();
    const std::lock_guard<std::mutex> disk(m_diskMutex);
    if (m_keeping) {
        if (m_lock >= 0)
            ::close(m_lock); // the files stay; a later start finds the lock free
        return;
    }
    removeOwnFiles();
    if (m_lock >= 0) {
        removeFile(m_key + QStringLiteral(".lock"));
        ::close(m_lock);
    }
}

QString RecoveryStore::defaultDirectory()
{
    const QByteArray state = qgetenv("XDG_STATE_HOME");
    const QString base
        = state.startsWith('/') ? NativeName::decode(state) : QDir::homePath() + QStringLiteral("/.local/state");
    return base + QStringLiteral("/kinetar");
}

void RecoveryStore::followMusic(MusicTrack& music)
{
    m_music = &music;
    // The song's file, grid or unit changed: an unsaved sequence's copy follows.
    connect(&music, &MusicTrack::changed, this, [this] { changed(); });
}

QString RecoveryStore::sequenceFile() const
{
    const std::lock_guard<std::mutex> disk(m_diskMutex);
    return m_key.isEmpty() ? QString() : m_key + QStringLiteral(".seq");
}

QString RecoveryStore::nameFile() const
{
    const std::lock_guard<std::mutex> disk(m_diskMutex);
    return m_key.isEmpty() ? QString() : m_key + QStringLiteral(".name");
}

// A command sends several signals ("Nowy" writes step 0 nine times): the
// state is taken once the command is over, and not sooner than a second
// after the last write.
void RecoveryStore::changed()
{
    if (m_keeping || m_timer.isActive())
        return;
    const qint64 wait = m_sinceHanded.isValid() ? std::max<qint64>(0, WriteInterval - m_sinceHanded.elapsed()) : 0;
    m_timer.start(static_cast<int>(wait));
}

RecoveryStore::State RecoveryStore::current() const
{
    const SequenceDocument& document = m_editor.document();
    if (!document.isModified())
        return std::nullopt;
    return Content { SequenceFile::encode(document.table(), document.rowCount()),
        NativeName::encode(document.programName()),
        m_music != nullptr && m_music->worthKeeping() ? m_music->companionWithFullPath().encode() : QByteArray() };
}

void RecoveryStore::flush()
{
    m_timer.stop();
    if (m_keeping)
        return;
    State state = current();
    if (m_handed && *m_handed == state)
        return;
    m_handed = state;
    if (state)
        m_sinceHanded.restart(); // the interval is between writes
    {
        const std::lock_guard<std::mutex> hold(m_queueMutex);
        m_pending = Job { ++m_lastJob, std::move(state) };
    }
    m_wake.notify_one();
}

void RecoveryStore::writeNow()
{
    m_timer.stop();
    const State state = current();
    m_handed = state;
    m_sinceHanded.restart();
    std::uint64_t number = 0;
    {
        const std::lock_guard<std::mutex> hold(m_queueMutex);
        m_pending.reset();
        number = ++m_lastJob;
    }
    const std::lock_guard<std::mutex> disk(m_diskMutex);
    apply(state);
    m_appliedJob = number;
}

bool RecoveryStore::keepForNextStart(std::chrono::milliseconds patience)
{
    if (m_keeping)
        return true;
    m_keeping = true;
    m_timer.stop();
    State state = current();
    m_handed = state;
    std::unique_lock<std::mutex> hold(m_queueMutex);
    const std::uint64_t number = ++m_lastJob;
    m_pending = Job { number, std::move(state) };
    m_wake.notify_one();
    if (!m_finished.wait_for(hold, patience, [&] { return m_finishedJob >= number; })) {
        std::fprintf(stderr,
            "kinetar: kopia niezapisanej sekwencji nie została zapisana w ciągu %lld ms: folder „%s” nie "
            "odpowiada\n",
            static_cast<long long>(patience.count()), NativeName::encode(m_directory).constData());
        return false;
    }
    if (!m_finishedFailure.isEmpty())
        std::fprintf(stderr, "kinetar: %s\n", m_finishedFailure.toLocal8Bit().constData());
    return true;
}

void RecoveryStore::writerLoop()
{
    // Named, so that a look at the process (top -H, a test) tells it apart.
    ::pthread_setname_np(::pthread_self(), "kinetar-copy");
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> hold(m_queueMutex);
            m_wake.wait(hold, [this] { return m_stopping || m_pending; });
            if (m_stopping)
                return;
            job = std::move(*m_pending);
            m_pending.reset();
        }
        QString failure;
        bool written = false;
        {
            const std::lock_guard<std::mutex> disk(m_diskMutex);
            // writeNow() may have put a later state in place meanwhile.
            if (job.number > m_appliedJob) {
                try {
                    apply(job.state);
                    m_appliedJob = job.number;
                    written = job.state.has_value();
                } catch (const std::exception& error) {
                    failure = QString::fromStdString(error.what());
                }
            }
        }
        {
            const std::lock_guard<std::mutex> hold(m_queueMutex);
            m_finishedJob = std::max(m_finishedJob, job.number);
            m_finishedFailure
                = failure.isEmpty() || failure.startsWith(failureText(QString())) ? failure : failureText(failure);
        }
        m_finished.notify_all();
        // The reports come back through the event loop, to this object's thread.
        if (!failure.isEmpty())
            QMetaObject::invokeMethod(
                this, [this, failure] { report(failure); }, Qt::QueuedConnection);
        else if (written)
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_failureTold = false;
                    emit stored();
                },
                Qt::QueuedConnection);
    }
}

void RecoveryStore::apply(const State& state)
{
    if (!state) {
        removeOwnFiles();
        return;
    }
    openKey();
    // The name first: a sequence on disk always has its name beside it.
    if (m_writtenName != state->programName) {
        m_writtenName.reset();
        SafeFileWriter::writeFile(m_key + QStringLiteral(".name"), state->programName);
        m_writtenName = state->programName;
    }
    // The song before the sequence too: a copy offered has the song it had.
    if (m_writtenSong != state->song) {
        m_writtenSong.reset();
        if (state->song.isEmpty())
            removeFile(m_key + QStringLiteral(".kinetar"));
        else
            SafeFileWriter::writeFile(m_key + QStringLiteral(".kinetar"), state->song);
        m_writtenSong = state->song;
    }
    SafeFileWriter::writeFile(m_key + QStringLiteral(".seq"), state->sequence);
}

void RecoveryStore::openKey()
{
    if (m_lock >= 0)
        return;
    prepareDirectory(m_directory);
    const QString pid = QString::number(QCoreApplication::applicationPid());
    for (int suffix = 1; suffix <= MaxKeySuffix; ++suffix) {
        const QString key = m_directory + QLatin1Char('/') + pid
            + (suffix == 1 ? QString() : QLatin1Char('-') + QString::number(suffix));
        // A sequence under the name is another program's: alive, or gone
        // and not yet offered. Either way it stays.
        if (exists(key + QStringLiteral(".seq")))
            continue;
        const int lock = lockedFile(key + QStringLiteral(".lock"));
        if (lock < 0)
            continue;
        if (exists(key + QStringLiteral(".seq"))) {
            ::close(lock);
            continue;
        }
        m_key = key;
        m_lock = lock;
        m_writtenName.reset();
        m_writtenSong.reset();
        return;
    }
    throw RunError(
        failureText(QCoreApplication::translate("RecoveryStore", "brak wolnej nazwy w folderze „%1”").arg(m_directory))
            .toStdString());
}

void RecoveryStore::removeOwnFiles()
{
    if (m_key.isEmpty())
        return;
    // The sequence first: a name file alone is nothing to offer.
    removeFile(m_key + QStringLiteral(".seq"));
    removeFile(m_key + QStringLiteral(".name"));
    removeFile(m_key + QStringLiteral(".kinetar"));
    m_writtenName.reset();
    m_writtenSong.reset();
}

void RecoveryStore::report(const QString& text)
{
    if (m_failureTold)
        return;
    m_failureTold = true;
    ErrorSink::report(text.startsWith(failureText(QString())) ? text : failureText(text));
}

std::vector<std::unique_ptr<RecoveryStore::Leftover>> RecoveryStore::findLeftovers(std::size_t limit) const
{
    std::vector<std::unique_ptr<Leftover>> found;
    if (!folderRefusal(m_directory).isEmpty())
        return found; // nothing read, nothing made there
    // One pass over the folder, the names compared as bytes: a folder of
    // thousands of copies is read once, and only the copies are looked at.
    struct Candidate {
        QString key;
        qint64 written; // ms since the epoch
    };
    std::vector<Candidate> sequences;
    QSet<QByteArray> withSequence;
    QByteArrayList locks;
    QHash<QByteArray, QByteArrayList> temporaries; // what killed writes of a key's files left
    {
        DIR* listing = ::opendir(NativeName::encode(m_directory).constData());
        if (listing == nullptr)
            return found;
        while (const dirent* entry = ::readdir(listing)) {
            QByteArray key;
            switch (partOf(entry->d_name, key)) {
            case Part::Sequence: {
                struct stat status { };
                if (::fstatat(::dirfd(listing), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0
                    && S_ISREG(status.st_mode)) {
                    sequences.push_back({ m_directory + QLatin1Char('/') + QString::fromLatin1(key),
                        qint64 { status.st_mtim.tv_sec } * 1000 + status.st_mtim.tv_nsec / 1000000 });
                    withSequence.insert(key);
                }
                break;
            }
            case Part::Lock:
                locks.append(key);
                break;
            case Part::Temporary:
                temporaries[key].append(QByteArray(entry->d_name));
                break;
            case Part::None:
                break;
            }
        }
        ::closedir(listing);
    }
    const auto removeTemporaries = [&](const QByteArray& key) {
        for (const QByteArray& name : temporaries.value(key))
            SafeFileWriter::removeAbandonedTemporary(m_directory + QLatin1Char('/') + QString::fromLatin1(name));
    };
    // A lock alone: what a writer that ended with nothing unsaved left, or
    // one killed in its first write.
    int cleared = 0;
    for (const QByteArray& key : std::as_const(locks)) {
        if (withSequence.contains(key) || cleared >= MaxClearedAtOnce)
            continue;
        const QString path = m_directory + QLatin1Char('/') + QString::fromLatin1(key);
        try {
            HeldLock lock(lockedFile(path + QStringLiteral(".lock")));
            if (!lock.held() || exists(path + QStringLiteral(".seq")))
                continue; // its writer runs
            ++cleared;
            removeFile(path + QStringLiteral(".name"));
            removeFile(path + QStringLiteral(".kinetar"));
            removeTemporaries(key);
            lock.removeAndRelease(path);
        } catch (const InOutError&) {
            // not ours to judge: left as it is
        }
    }
    std::stable_sort(sequences.begin(), sequences.end(),
        [](const Candidate& a, const Candidate& b) { return a.written > b.written; });
    for (const Candidate& candidate : sequences) {
        if (found.size() >= limit)
            break;
        try {
            // Held for a moment only: whether its writer still runs.
            const HeldLock lock(lockedFile(candidate.key + QStringLiteral(".lock")));
            if (!lock.held())
                continue; // its writer runs, or another start is taking it up
        } catch (const InOutError&) {
            continue; // not ours to judge: left as it is
        }
        removeTemporaries(candidate.key.mid(m_directory.size() + 1).toLatin1());
        QString programName = QStringLiteral("nowy");
        try {
            const QByteArray stored
                = RegularFile::readAtMost(candidate.key + QStringLiteral(".name"), MaxNameFileSize + 1);
            if (stored.size() <= MaxNameFileSize)
                programName = NativeName::decode(stored);
        } catch (const RunError&) {
            // Without its name the sequence is still worth offering.
        }
        found.push_back(std::unique_ptr<Leftover>(
            new Leftover(candidate.key, programName, QDateTime::fromMSecsSinceEpoch(candidate.written))));
    }
    return found;
}

void RecoveryStore::recover(Leftover& leftover)
{
    HeldLock lock(lockedFile(leftover.m_key + QStringLiteral(".lock")));
    if (!lock.held())
        throw RunError(QCoreApplication::translate("RecoveryStore", "Sekwencję „%1” odzyskuje już inny program")
                           .arg(showableText(leftover.programName()))
                           .toStdString());
    try {
        m_editor.RecoverFile(leftover.sequenceFile(), leftover.programName());
    } catch (const InOutError& failure) {
        const std::string reason = FileErrorText::reason(failure, leftover.sequenceFile());
        throw RunError(QCoreApplication::translate(
            "RecoveryStore", "Kopii niezapisanej sekwencji „%1” (plik „%2”) nie można odzyskać: %3")
                           .arg(showableText(leftover.programName()), showableText(leftover.sequenceFile()),
                               QString::fromStdString(reason.empty() ? std::string(failure.what()) : reason))
                           .toStdString());
    }
    // Its song, as a companion beside it: an older copy has none, and a
    // damaged one or a song gone is told as when a sequence is opened.
    if (m_music != nullptr)
        m_music->openBeside(leftover.sequenceFile());
    // Ours now: on disk under our name before the leftover goes.
    try {
        writeNow();
    } catch (const std::exception& error) {
        m_handed.reset(); // tried again at the next change
        report(QString::fromStdString(error.what()));
        return; // the leftover stays until our copy is on disk
    }
    removeLeftoverFiles(leftover.m_key);
    lock.removeAndRelease(leftover.m_key);
}

RecoveryStore::Leftover::Leftover(QString key, QString programName, QDateTime written)
    : m_key(std::move(key))
    , m_programName(std::move(programName))
    , m_written(std::move(written))
{
}

void RecoveryStore::Leftover::discard()
{
    try {
        HeldLock lock(lockedFile(m_key + QStringLiteral(".lock")));
        if (!lock.held())
            return; // another program has taken it up
        removeLeftoverFiles(m_key);
        lock.removeAndRelease(m_key);
    } catch (const InOutError&) {
        // not ours to judge: left as it is
    }
}
