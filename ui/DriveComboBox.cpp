/*
 * Fills the box with filesystem roots and selects the one holding a given directory. The
 * constructor gathers the roots and passes them to setDrives, which refills the list and leaves
 * the selection to showDriveOf. Both block the box's signals, so their own index changes do not
 * reach OnChange.
 */
#include "ui/DriveComboBox.h"

#include "ui/ErrorBoundary.h"

#include <QDir>
#include <QSignalBlocker>
#include <QStorageInfo>

namespace {

bool isMedia(const QString& root)
{
    for (const char* place : { "/media/", "/run/media/", "/mnt/" }) {
        if (root.startsWith(QLatin1String(place)))
            return true;
    }
    return false;
}

// The added slash keeps /mnt/usb from holding /mnt/usb2/x; "/" already ends in one.
bool holds(const QString& root, const QString& dir)
{
    return dir == root || dir.startsWith(root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/'));
}

} // namespace

DriveComboBox::DriveComboBox(QWidget* parent, const QString& dir)
    : QComboBox(parent)
{
    setDrives(reachableDrives(dir), dir);
    ErrorBoundary::connectGuarded(this, &QComboBox::currentIndexChanged, this, [this] {
        if (OnChange)
            OnChange();
    });
}

void DriveComboBox::setDrives(const QStringList& roots, const QString& dir)
{
    const QSignalBlocker quiet(this);
    clear();
    addItems(roots);
    showDriveOf(dir);
}

void DriveComboBox::showDriveOf(const QString& dir)
{
    // The longest root that holds dir is its drive.
    int best = -1;
    for (int i = 0; i < count(); ++i) {
        // For /media/usb/a both "/" and "/media/usb" match, and the longer wins. With no match
        // best stays -1, which leaves nothing selected.
        if (holds(itemText(i), dir) && (best < 0 || itemText(i).size() > itemText(best).size()))
            best = i;
    }
    const QSignalBlocker quiet(this);
    setCurrentIndex(best);
}

QStringList DriveComboBox::reachableDrives(const QString& dir)
{
    QStringList roots { QStringLiteral("/") };
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (volume.isValid() && volume.isReady() && isMedia(volume.rootPath()))
            roots.append(volume.rootPath());
    }
    roots.append(QStorageInfo(QDir::homePath()).rootPath());
    roots.append(QStorageInfo(dir).rootPath());
    // An invalid volume gives an empty root, which would show as a blank row.
    roots.removeAll(QString());
    roots.removeDuplicates();
    roots.sort();
    return roots;
}
