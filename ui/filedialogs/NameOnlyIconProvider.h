// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractFileIconProvider>
#include <QIcon>

// Icons and type texts for Qt's own file dialog, told from what the dialog's
// model already knows of an entry (folder or not, its name) and never from
// its contents. Qt's own provider asks the MIME database of every file it
// lists, on the window's thread: some 60 microseconds a name, three seconds
// in a folder of 50,000, with the robot unanswered.
class NameOnlyIconProvider : public QAbstractFileIconProvider {
public:
    // Made on the window's thread: the icons come from the application's style.
    NameOnlyIconProvider();

    QIcon icon(IconType type) const override;
    QIcon icon(const QFileInfo& info) const override;
    // "Katalog" for a folder, "Plik" for any file: its name shows its
    // extension already, and a text of one's own for each would cost every
    // name its own strings.
    QString type(const QFileInfo& info) const override;

private:
    QIcon m_folder;
    QIcon m_file;
    QIcon m_drive;
    QIcon m_computer;
    QIcon m_desktop;
    QIcon m_trash;
    QIcon m_network;
    QString m_folderType;
    QString m_fileType;
    QString m_driveType;
};
