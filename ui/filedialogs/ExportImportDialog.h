// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QDir>
#include <QStringList>

class DirectoryListBox;
class DriveComboBox;
class FileListBox;
class FilterComboBox;
class QDialogButtonBox;
class QLineEdit;
class QPushButton;

// The export and the import dialog ("Eksportuj", "Importuj"): a modal
// dialog that asks for one file's name, on the browsing parts of the open
// and save-as dialogs (drive selector, directory list, file list under the
// chosen filter), which read a folder off the window's thread and fill in
// as the names come: a folder of 50,000 files never holds up the robot's
// thread of the window. Made once and kept: a folder is read when the
// dialog first shows it or moves to it, and showing the dialog again on the
// folder it showed reads nothing.
//
// Each showing starts in the program's current directory, with the keys in
// the name box and its text selected. Browsing moves the process's current
// directory (the parts read "."); the dialog puts it back when it closes, so
// that the open and save-as dialogs find it where they left it.
//
// A name typed without a path is taken in the folder shown. In a save
// dialog a name without an extension gets the chosen filter's, and an
// existing file is replaced only when the user says so; an open dialog takes
// only a file that exists. A folder's name enters that folder.
class ExportImportDialog : public QDialog {
    Q_OBJECT

public:
    enum class Purpose { Save, Open };

    // nameFilters as "Kroki, CSV (*.csv)": the text shown, its patterns in
    // brackets; the first is chosen at start.
    ExportImportDialog(QWidget* parent, const QString& caption, Purpose purpose, const QStringList& nameFilters,
        const QString& acceptCaption);
    ~ExportImportDialog() override;

    QStringList nameFilters() const { return m_nameFilters; }
    void selectNameFilter(const QString& filter);
    QString selectedNameFilter() const;
    // The text of the name box.
    void selectFile(const QString& name);
    // The folder shown.
    QDir directory() const;
    // Once accepted, the file chosen; before, the file the name box names
    // now (none while it is empty).
    QStringList selectedFiles() const;
    // Whether a list is still reading its folder.
    bool isReading() const;

    void accept() override;
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void takeTyped();
    // The folder to show on this showing: the program's current directory.
    void showFolder(const QString& folder);
    void enterFolder(const QString& folder);
    void filterChosen();
    void fileChosen();
    // The typed name as an absolute path in the folder shown.
    QString typedPath() const;
    // The extension a name without one gets in a save dialog.
    QString defaultSuffix() const;
    bool mayReplace(const QString& fileName);
    void tell(const QString& text);

    Purpose m_purpose;
    QStringList m_nameFilters;
    DriveComboBox* m_drives;
    DirectoryListBox* m_folders;
    FileListBox* m_files;
    FilterComboBox* m_types;
    QLineEdit* m_name;
    QDialogButtonBox* m_buttons;
    QPushButton* m_accept;
    QString m_returnTo; // the program's current directory when the dialog came up
    QString m_chosen;
    bool m_listed = false;
};
