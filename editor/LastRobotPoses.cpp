// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/LastRobotPoses.h"

#include "model/BackgroundTask.h"
#include "model/NativeName.h"
#include "model/RegularFile.h"
#include "model/RunError.h"
#include "model/SafeFileWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QList>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString FileName = QStringLiteral("robot-poses");

bool keyFits(const QString& key)
{
    if (key.isEmpty() || key.size() > LastRobotPoses::MaxKeyLength)
        return false;
    return std::none_of(key.begin(), key.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

// A folder of the user's own that nobody else may write to: others could
// plant a file in it, or read where the robot stands.
bool folderIsOurs(const QString& directory)
{
    struct stat status { };
    if (::lstat(NativeName::encode(directory).constData(), &status) != 0 || !S_ISDIR(status.st_mode))
        return false;
    return status.st_uid == ::geteuid() && (status.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

} // namespace

// Between the window's thread and the writers: the latest text and how far
// the file has got. A writer writes whatever is latest when its turn comes.
struct LastRobotPoses::Disk {
    QString directory;
    std::mutex state;
    std::condition_variable idle;
    QByteArray latest;
    std::uint64_t latestNumber = 0;
    std::uint64_t writtenNumber = 0;
    int running = 0;
    std::mutex file; // one writer at a time

    void write()
    {
        const std::lock_guard<std::mutex> turn(file);
        QByteArray bytes;
        std::uint64_t number = 0;
        {
            const std::lock_guard<std::mutex> hold(state);
            bytes = latest;
            number = latestNumber;
        }
        if (number > writtenNumber) {
            try {
                // Made private when it is made; one of somebody else's is not written into.
                QDir().mkpath(QFileInfo(directory).path());
                if (::mkdir(NativeName::encode(directory).constData(), 0700) != 0 && errno != EEXIST)
                    throw InOutError::fromErrno(errno);
                if (folderIsOurs(directory))
                    SafeFileWriter::writeFile(directory + QLatin1Char('/') + FileName, bytes);
            } catch (const RunError&) {
                // The poses stay known for this run; the next start does without them.
            }
        }
        const std::lock_guard<std::mutex> hold(state);
        writtenNumber = std::max(writtenNumber, number);
        --running;
        idle.notify_all();
    }
};

LastRobotPoses::LastRobotPoses(const QString& directory)
    : m_directory(directory)
    , m_disk(std::make_shared<Disk>())
{
    m_disk->directory = directory;
    if (!folderIsOurs(directory))
        return;
    try {
        const QByteArray bytes = RegularFile::readAtMost(file(), MaxFileSize + 1);
        if (bytes.size() <= MaxFileSize)
            m_entries = parse(bytes);
    } catch (const RunError&) {
        // None there, or not a file of ours to read: nothing is known.
    }
}

LastRobotPoses::~LastRobotPoses()
{
    // The program ends: the last poses get their chance to reach the disk,
    // but a frozen filesystem does not hold the end up for long.
    waitForWrites(2000);
}

QString LastRobotPoses::file() const
{
    return m_directory + QLatin1Char('/') + FileName;
}

std::optional<ServoPositions> LastRobotPoses::pose(const QString& key) const
{
    const auto found
        = std::find_if(m_entries.begin(), m_entries.end(), [&key](const auto& entry) { return entry.first == key; });
    if (found == m_entries.end())
        return std::nullopt;
    return found->second;
}

void LastRobotPoses::remember(const QString& key, const ServoPositions& pose)
{
    if (!keyFits(key))
        return;
    std::erase_if(m_entries, [&key](const auto& entry) { return entry.first == key; });
    m_entries.emplace_back(key, pose);
    if (m_entries.size() > static_cast<std::size_t>(MaxRobots))
        m_entries.erase(m_entries.begin(), m_entries.end() - MaxRobots);
    {
        const std::lock_guard<std::mutex> hold(m_disk->state);
        m_disk->latest = text(m_entries);
        ++m_disk->latestNumber;
        ++m_disk->running;
    }
    // Syncing to disk may take long: never on the window's thread. Nobody
    // holds the write: a frozen disk keeps its thread, not the program.
    BackgroundTask::startWithoutResult(
        "kinetar-poses", [](const std::shared_ptr<Disk>& disk) { disk->write(); }, m_disk)
        .release();
}

bool LastRobotPoses::waitForWrites(int timeoutMs) const
{
    std::unique_lock<std::mutex> hold(m_disk->state);
    return m_disk->idle.wait_for(hold, std::chrono::milliseconds(timeoutMs), [this] { return m_disk->running == 0; });
}

QByteArray LastRobotPoses::text(const Entries& entries)
{
    QByteArray bytes;
    for (const auto& [key, pose] : entries) {
        bytes += key.toUtf8();
        bytes += '\t';
        for (std::size_t k = 0; k < pose.size(); ++k) {
            if (k > 0)
                bytes += ',';
            bytes += QByteArray::number(pose[k]);
        }
        bytes += '\n';
    }
    return bytes;
}

LastRobotPoses::Entries LastRobotPoses::parse(const QByteArray& text)
{
    Entries entries;
    for (const QByteArray& line : text.split('\n')) {
        const qsizetype tab = line.indexOf('\t');
        if (tab <= 0)
            continue;
        const QString key = QString::fromUtf8(line.left(tab));
        const QList<QByteArray> numbers = line.mid(tab + 1).split(',');
        if (!keyFits(key) || key.toUtf8() != line.left(tab) || numbers.size() != ServoCount)
            continue;
        ServoPositions pose {};
        bool whole = true;
        for (std::size_t k = 0; k < pose.size() && whole; ++k) {
            const QByteArray& number = numbers[static_cast<qsizetype>(k)];
            bool ok = false;
            const int value = number.toInt(&ok);
            // Digits only: no sign, no spaces, nothing beyond the range.
            whole = ok && !number.isEmpty()
                && std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; })
                && value >= PositionMin && value <= PositionMax;
            pose[k] = static_cast<std::uint16_t>(value);
        }
        if (!whole)
            continue;
        std::erase_if(entries, [&key](const auto& entry) { return entry.first == key; });
        entries.emplace_back(key, pose);
    }
    if (entries.size() > static_cast<std::size_t>(MaxRobots))
        entries.erase(entries.begin(), entries.end() - MaxRobots);
    return entries;
}
