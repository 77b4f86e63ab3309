#pragma once

#include <QComboBox>

#include <functional>

// The drive selector: the filesystem roots a user can reach, "/" and the
// mounted media. Choosing another one runs OnChange; choosing the one shown
// does nothing.
class DriveComboBox : public QComboBox {
public:
    // Lists the reachable roots and shows the one holding dir.
    DriveComboBox(QWidget* parent, const QString& dir);

    QString Drive() const { return currentText(); }
    // Replaces the list (without running OnChange) and shows the root holding dir.
    void setDrives(const QStringList& roots, const QString& dir);
    // Shows the root that holds dir, without running OnChange.
    void showDriveOf(const QString& dir);

    // "/", the volumes under the usual media mount points, and the volumes
    // holding the home directory and dir.
    static QStringList reachableDrives(const QString& dir);

    std::function<void()> OnChange;
};
