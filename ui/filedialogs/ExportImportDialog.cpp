// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/filedialogs/ExportImportDialog.h"

#include "model/NativeName.h"
#include "model/RunError.h"
#include "ui/filedialogs/DirectoryListBox.h"
#include "ui/filedialogs/DriveComboBox.h"
#include "ui/filedialogs/FileListBox.h"
#include "ui/filedialogs/FilterComboBox.h"
#include "ui/filedialogs/WorkingDirectory.h"
#include "ui/shared/ErrorBoundary.h"
#include "ui/shared/WindowFrames.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QShowEvent>

#include <algorithm>

#include <sys/stat.h>

namespace {

// The patterns of a filter "Kroki, CSV (*.csv)", as the file list's mask
// ("*.csv"; several are separated by ";"). A filter without brackets is its
// own pattern.
QString maskOf(const QString& filter)
{
    const qsizetype open = filter.lastIndexOf(QLatin1Char('('));
    const qsizetype close = filter.lastIndexOf(QLatin1Char(')'));
    const QString patterns = open >= 0 && close > open ? filter.mid(open + 1, close - open - 1) : filter;
    return patterns.split(QLatin1Char(' '), Qt::SkipEmptyParts).join(QLatin1Char(';'));
}

// The extension of a filter's first pattern ("csv" of "*.csv"), or none for
// one that stands for any name.
QString extensionOf(const QString& filter)
{
    const QString first = maskOf(filter).section(QLatin1Char(';'), 0, 0);
    if (!first.startsWith(QStringLiteral("*.")))
        return {};
    const QString extension = first.mid(2);
    const bool plain = !extension.isEmpty() && std::none_of(extension.begin(), extension.end(), [](QChar c) {
        return c == u'*' || c == u'?' || c == u'[';
    });
    return plain ? extension : QString();
}

QString fileNameOf(const QString& path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// The extension of a name, as a dialog sees it: after the last dot, unless
// the name starts with it.
qsizetype extensionStart(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? dot + 1 : -1;
}

// What a path names now, its odd bytes kept (the lists hold names so).
enum class Entry { None, Folder, Other };

Entry entryAt(const QString& path, bool followLink = true)
{
    struct stat status { };
    const QByteArray named = NativeName::encode(path);
    if ((followLink ? ::stat(named.constData(), &status) : ::lstat(named.constData(), &status)) != 0)
        return Entry::None;
    return S_ISDIR(status.st_mode) ? Entry::Folder : Entry::Other;
}

} // namespace

ExportImportDialog::ExportImportDialog(QWidget* parent, const QString& caption, Purpose purpose,
    const QStringList& nameFilters, const QString& acceptCaption)
    : QDialog(parent)
    , m_purpose(purpose)
    , m_nameFilters(nameFilters)
{
    setWindowTitle(caption);
    const QString start = WorkingDirectory::current();
    // Rows a little taller than the text, as the program's other lists have.
    const int rowHeight = fontMetrics().height() + 4;

    QStringList filterText;
    for (const QString& filter : nameFilters)
        filterText << filter << maskOf(filter);
    m_drives = new DriveComboBox(this, start);
    m_drives->setObjectName(QStringLiteral("driveCombo"));
    m_folders = new DirectoryListBox(this, start, rowHeight);
    m_folders->setObjectName(QStringLiteral("directoryList"));
    m_files = new FileListBox(this, start, maskOf(nameFilters.value(0)), rowHeight);
    m_files->setObjectName(QStringLiteral("fileList"));
    m_types = new FilterComboBox(this, filterText.join(QLatin1Char('|')));
    m_types->setObjectName(QStringLiteral("fileTypeCombo"));
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("fileNameEdit"));
    m_buttons = new QDialogButtonBox(Qt::Vertical, this);
    m_accept = m_buttons->addButton(acceptCaption, QDialogButtonBox::AcceptRole);
    m_accept->setObjectName(QStringLiteral("acceptButton"));
    QPushButton* cancel = m_buttons->addButton(tr("Anuluj"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    // Enter anywhere but in the directory list (where it enters a folder)
    // takes the name.
    m_accept->setDefault(true);

    auto* lookIn = new QLabel(tr("Szukaj w:"), this);
    lookIn->setObjectName(QStringLiteral("lookInLabel"));
    lookIn->setBuddy(m_drives);
    auto* nameLabel = new QLabel(tr("Nazwa &pliku:"), this);
    nameLabel->setObjectName(QStringLiteral("fileNameLabel"));
    nameLabel->setBuddy(m_name);
    auto* typeLabel = new QLabel(tr("Pliki rodzaju:"), this);
    typeLabel->setObjectName(QStringLiteral("fileTypeLabel"));
    typeLabel->setBuddy(m_types);

    auto* lists = new QHBoxLayout;
    lists->addWidget(m_folders, 2);
    lists->addWidget(m_files, 3);
    auto* grid = new QGridLayout(this);
    grid->addWidget(lookIn, 0, 0);
    grid->addWidget(m_drives, 0, 1);
    grid->addLayout(lists, 1, 0, 1, 3);
    grid->addWidget(nameLabel, 2, 0);
    grid->addWidget(m_name, 2, 1);
    grid->addWidget(typeLabel, 3, 0);
    grid->addWidget(m_types, 3, 1);
    grid->addWidget(m_buttons, 2, 2, 2, 1);
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(1, 1);
    resize(560, 380);

    // From the name on, as the user fills the dialog in; then the browsing.
    setTabOrder(m_name, m_types);
    setTabOrder(m_types, m_accept);
    setTabOrder(m_accept, cancel);
    setTabOrder(cancel, m_drives);
    setTabOrder(m_drives, m_folders);
    setTabOrder(m_folders, m_files);

    // The parts' handlers run inside the error boundary already.
    m_drives->OnChange = [this] { m_folders->setDirectory(m_drives->Drive()); };
    m_folders->OnChange = [this] {
        m_files->setDirectory(m_folders->Directory());
        m_drives->showDriveOf(m_folders->Directory());
    };
    m_types->OnChange = [this] { filterChosen(); };
    m_files->OnChange = [this] { fileChosen(); };
    ErrorBoundary::connectGuarded(m_files, &QAbstractItemView::doubleClicked, this, [this] { takeTyped(); });
    // Enter on the row the list stands on picks it, selected or not; the
    // key goes on to the dialog, which takes the name.
    connect(m_files, &QAbstractItemView::activated, this, [this](const QModelIndex& row) {
        m_files->selectionModel()->select(row, QItemSelectionModel::ClearAndSelect);
    });
    connect(m_buttons, &QDialogButtonBox::accepted, this, &ExportImportDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &ExportImportDialog::reject);
}

ExportImportDialog::~ExportImportDialog() = default;

void ExportImportDialog::selectNameFilter(const QString& filter)
{
    const qsizetype index = m_nameFilters.indexOf(filter);
    if (index >= 0)
        m_types->setCurrentIndex(int(index));
}

QString ExportImportDialog::selectedNameFilter() const
{
    return m_nameFilters.value(m_types->currentIndex());
}

void ExportImportDialog::selectFile(const QString& name)
{
    m_name->setText(name);
}

QDir ExportImportDialog::directory() const
{
    return QDir(m_folders->Directory());
}

QStringList ExportImportDialog::selectedFiles() const
{
    if (!m_chosen.isEmpty())
        return { m_chosen };
    if (m_name->text().isEmpty())
        return {};
    return { typedPath() };
}

bool ExportImportDialog::isReading() const
{
    return m_files->isReading() || m_folders->isReading();
}

void ExportImportDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    m_chosen.clear();
    m_returnTo = WorkingDirectory::current();
    ErrorBoundary::guard([this] { showFolder(m_returnTo); });
    // Nothing left chosen from last time; the name is what the user types,
    // so it takes the keys, all of it selected so that typing replaces it.
    m_files->clearSelection();
    m_name->setFocus(Qt::OtherFocusReason);
    m_name->selectAll();
}

void ExportImportDialog::showFolder(const QString& folder)
{
    if (!m_listed && QDir::cleanPath(folder) == m_folders->Directory()) {
        m_folders->refresh();
        m_files->setMask(m_types->Mask()); // the first reading
    } else {
        m_folders->setDirectory(folder); // reads only when it is another folder
        if (m_files->Mask() != m_types->Mask())
            m_files->setMask(m_types->Mask());
    }
    m_listed = true;
}

void ExportImportDialog::done(int result)
{
    QDialog::done(result);
    // Where the program was before: the parts entered every folder shown.
    // One removed meanwhile leaves the program where it is now.
    if (!m_returnTo.isEmpty()) {
        try {
            WorkingDirectory::enter(m_returnTo);
        } catch (const RunError&) {
        }
    }
}

void ExportImportDialog::accept()
{
    ErrorBoundary::guard([this] { takeTyped(); });
}

void ExportImportDialog::takeTyped()
{
    if (m_name->text().isEmpty())
        return;
    QString path = typedPath();
    if (entryAt(path) == Entry::Folder) {
        enterFolder(path);
        return;
    }
    if (m_purpose == Purpose::Open) {
        if (entryAt(path) == Entry::None) {
            tell(tr("Nie ma pliku „%1”.").arg(NativeName::shown(fileNameOf(path))));
            return;
        }
    } else {
        const QString extension = defaultSuffix();
        if (!extension.isEmpty() && extensionStart(fileNameOf(path)) < 0)
            path += QLatin1Char('.') + extension;
        if (entryAt(path) == Entry::Folder) {
            enterFolder(path);
            return;
        }
        const QString folder = path.left(path.lastIndexOf(QLatin1Char('/')));
        if (entryAt(folder.isEmpty() ? QStringLiteral("/") : folder) != Entry::Folder) {
            tell(tr("Nie ma katalogu „%1”.").arg(NativeName::shown(folder)));
            return;
        }
        // A dangling link is replaced too.
        if (entryAt(path, false) != Entry::None && !mayReplace(path))
            return;
    }
    m_chosen = path;
    QDialog::accept();
}

void ExportImportDialog::enterFolder(const QString& folder)
{
    m_folders->setDirectory(folder);
    m_name->clear();
}

void ExportImportDialog::filterChosen()
{
    // A filter chosen before the dialog comes up is applied when it does:
    // the list's reading enters its folder, and where the program is then
    // is where the dialog starts.
    if (!isVisible())
        return;
    m_files->setMask(m_types->Mask());
    // A save dialog's name follows the format: "taniec.csv" becomes
    // "taniec.h" under the header's filter.
    const QString extension = extensionOf(selectedNameFilter());
    const QString typed = m_name->text();
    const qsizetype start = extensionStart(fileNameOf(typed));
    if (m_purpose == Purpose::Save && !extension.isEmpty() && start >= 0) {
        const qsizetype at = typed.size() - fileNameOf(typed).size() + start;
        m_name->setText(typed.left(at) + extension);
    }
}

void ExportImportDialog::fileChosen()
{
    // A reading leaves nothing selected, and the name typed stays.
    const QString picked = m_files->FileName();
    if (!picked.isEmpty())
        m_name->setText(NativeName::shown(fileNameOf(picked)));
}

QString ExportImportDialog::typedPath() const
{
    const QString typed = m_name->text();
    // A file picked in the list is named as it is held: its odd bytes too.
    const QString picked = m_files->FileName();
    if (!picked.isEmpty() && NativeName::shown(fileNameOf(picked)) == typed)
        return picked;
    if (typed.startsWith(QLatin1Char('/')))
        return QDir::cleanPath(typed);
    return QDir::cleanPath(WorkingDirectory::join(m_folders->Directory(), typed));
}

QString ExportImportDialog::defaultSuffix() const
{
    return extensionOf(selectedNameFilter());
}

bool ExportImportDialog::mayReplace(const QString& fileName)
{
    QMessageBox box(QMessageBox::Warning, windowTitle(),
        tr("%1 już istnieje.\nCzy chcesz go zastąpić?").arg(NativeName::shown(fileNameOf(fileName))),
        QMessageBox::NoButton, this, WindowFrames::MessageBox);
    box.setTextFormat(Qt::PlainText);
    QPushButton* replace = box.addButton(tr("&Tak"), QMessageBox::YesRole);
    QPushButton* keep = box.addButton(tr("&Nie"), QMessageBox::NoRole);
    box.setDefaultButton(keep);
    box.setEscapeButton(keep);
    box.exec();
    return box.clickedButton() == replace;
}

void ExportImportDialog::tell(const QString& text)
{
    QMessageBox box(QMessageBox::Warning, windowTitle(), text, QMessageBox::Ok, this, WindowFrames::MessageBox);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}
