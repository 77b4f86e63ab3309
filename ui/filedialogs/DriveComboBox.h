// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QComboBox>

#include <functional>

// The drive selector: the filesystem roots a user can reach, "/" and the
// mounted media. Choosing another one runs OnChange; choosing the one shown
// does nothing.
//
// The roots are found when the selector is first shown, not at start-up,
// and from the system's table of mounts alone: no mounted filesystem is
// asked anything, so a hung network mount cannot hang the program.
class DriveComboBox : public QComboBox {
public:
    // Holds dir; the drives are listed when the selector is first shown.
    DriveComboBox(QWidget* parent, const QString& dir);

    QString Drive() const { return currentText(); }
    // Replaces the list (without running OnChange) and shows the root holding dir.
    void setDrives(const QStringList& roots, const QString& dir);
    // Shows the root that holds dir, without running OnChange.
    void showDriveOf(const QString& dir);

    // "/", the mounts under the usual media mount points, and the mounts
    // holding the home directory and dir, read from /proc/self/mountinfo.
    static QStringList reachableDrives(const QString& dir);
    // The same from the text of a mountinfo table.
    static QStringList drivesFrom(const QByteArray& mountInfo, const QString& dir, const QString& home);

    std::function<void()> OnChange;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString m_directory; // whose drive is shown, or to be shown once listed
    bool m_listed = false;
};
