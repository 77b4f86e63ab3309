// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/filedialogs/NameOnlyIconProvider.h"

#include <QApplication>
#include <QFileInfo>
#include <QStyle>

// Takes icons from the application's style and type words from Qt's translation once, then answers
// requests from these members. A style or language changed later does not reach an existing
// provider.
NameOnlyIconProvider::NameOnlyIconProvider()
{
    const QStyle* style = QApplication::style();
    m_folder = style->standardIcon(QStyle::SP_DirIcon);
    m_file = style->standardIcon(QStyle::SP_FileIcon);
    m_drive = style->standardIcon(QStyle::SP_DriveHDIcon);
    m_computer = style->standardIcon(QStyle::SP_ComputerIcon);
    m_desktop = style->standardIcon(QStyle::SP_DesktopIcon);
    m_trash = style->standardIcon(QStyle::SP_TrashIcon);
    m_network = style->standardIcon(QStyle::SP_DriveNetIcon);
    // Qt's own words, in the language of Qt's translation.
    m_folderType = QCoreApplication::translate("QAbstractFileIconProvider", "Folder", "All other platforms");
    // Without a translation for it, the English word itself comes back.
    m_fileType = QCoreApplication::translate("QAbstractFileIconProvider", "File");
    m_driveType = QCoreApplication::translate("QAbstractFileIconProvider", "Drive");
}

QIcon NameOnlyIconProvider::icon(IconType type) const
{
    switch (type) {
    case Computer:
        return m_computer;
    case Desktop:
        return m_desktop;
    case Trashcan:
        return m_trash;
    case Network:
        return m_network;
    case Drive:
        return m_drive;
    case Folder:
        return m_folder;
    // Shares the return below with any value not listed, so that every request gets an icon.
    case File:
        break;
    }
    return m_file;
}

// The entry's kind as the dialog's model read it: no further look at the disk.
QIcon NameOnlyIconProvider::icon(const QFileInfo& info) const
{
    // Asked first because the root is a directory too: "/" would otherwise get the folder icon.
    if (info.isRoot())
        return m_drive;
    return info.isDir() ? m_folder : m_file;
}

QString NameOnlyIconProvider::type(const QFileInfo& info) const
{
    // Same order as in icon(), so that word and picture agree.
    if (info.isRoot())
        return m_driveType;
    return info.isDir() ? m_folderType : m_fileType;
}
