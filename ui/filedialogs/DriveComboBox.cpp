// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/filedialogs/DriveComboBox.h"

#include "model/NativeName.h"
#include "ui/shared/ErrorBoundary.h"

#include <QDir>
#include <QFile>
#include <QSignalBlocker>

namespace {

bool isMedia(const QString& root)
{
    for (const char* place : { "/media/", "/run/media/", "/mnt/" }) {
        if (root.startsWith(QLatin1String(place)))
            return true;
    }
    return false;
}

bool holds(const QString& root, const QString& dir)
{
    return dir == root || dir.startsWith(root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/'));
}

// A mount point as mountinfo writes it: space, tab, newline and backslash
// are octal escapes ("\040").
QString unescapeMountPoint(const QByteArray& field)
{
    QByteArray bytes;
    bytes.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const auto isOctal = [&](qsizetype at) { return at < field.size() && field[at] >= '0' && field[at] <= '7'; };
        if (field[i] == '\\' && isOctal(i + 1) && isOctal(i + 2) && isOctal(i + 3)) {
            bytes.append(
                static_cast<char>(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) | (field[i + 3] - '0')));
            i += 3;
        } else {
            bytes.append(field[i]);
        }
    }
    return NativeName::decode(bytes);
}

// The longest mount point that holds path: its drive. Paths are compared as
// text, without asking the filesystem (which may not answer).
QString mountHolding(const QStringList& mountPoints, const QString& path)
{
    QString best;
    for (const QString& point : mountPoints) {
        if (holds(point, path) && point.size() > best.size())
            best = point;
    }
    return best;
}

} // namespace

DriveComboBox::DriveComboBox(QWidget* parent, const QString& dir)
    : QComboBox(parent)
    , m_directory(dir)
{
    ErrorBoundary::connectGuarded(this, &QComboBox::currentIndexChanged, this, [this] {
        if (OnChange)
            OnChange();
    });
}

void DriveComboBox::setDrives(const QStringList& roots, const QString& dir)
{
    m_listed = true;
    const QSignalBlocker quiet(this);
    clear();
    addItems(roots);
    showDriveOf(dir);
}

void DriveComboBox::showDriveOf(const QString& dir)
{
    m_directory = dir;
    if (!m_listed)
        return; // shown once listed
    // The longest root that holds dir is its drive.
    int best = -1;
    for (int i = 0; i < count(); ++i) {
        if (holds(itemText(i), dir) && (best < 0 || itemText(i).size() > itemText(best).size()))
            best = i;
    }
    const QSignalBlocker quiet(this);
    setCurrentIndex(best);
}

void DriveComboBox::showEvent(QShowEvent* event)
{
    if (!m_listed)
        setDrives(reachableDrives(m_directory), m_directory);
    QComboBox::showEvent(event);
}

QStringList DriveComboBox::reachableDrives(const QString& dir)
{
    // Reading the table asks the kernel only, never a mounted filesystem.
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    const QByteArray mountInfo = table.open(QIODevice::ReadOnly) ? table.readAll() : QByteArray();
    return drivesFrom(mountInfo, dir, QDir::homePath());
}

QStringList DriveComboBox::drivesFrom(const QByteArray& mountInfo, const QString& dir, const QString& home)
{
    // Each line: id, parent id, major:minor, root, mount point, options, ...
    QStringList mountPoints;
    for (const QByteArray& line : mountInfo.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() > 4)
            mountPoints.append(unescapeMountPoint(fields[4]));
    }
    QStringList roots { QStringLiteral("/") };
    for (const QString& point : mountPoints) {
        if (isMedia(point))
            roots.append(point);
    }
    roots.append(mountHolding(mountPoints, home));
    roots.append(mountHolding(mountPoints, dir));
    roots.removeAll(QString());
    roots.removeDuplicates();
    roots.sort();
    return roots;
}
