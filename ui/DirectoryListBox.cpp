#include "ui/DirectoryListBox.h"

#include "ui/ErrorBoundary.h"
#include "ui/WorkingDirectory.h"

#include <QDir>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QStyle>

namespace {

constexpr int PathRole = Qt::UserRole;

} // namespace

DirectoryListBox::DirectoryListBox(QWidget* parent, const QString& dir, int itemHeight)
    : QListWidget(parent)
    , m_directory(QDir::cleanPath(dir))
    , m_itemHeight(itemHeight)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setIconSize(QSize(itemHeight - 4, itemHeight - 4)); // folder icons fit the rows
    // Not listed yet: its dialog lists it when first shown, which keeps the
    // folder icons and the directory reading out of the program's start-up.
}

void DirectoryListBox::setDirectory(const QString& dir)
{
    const QString target = QDir::cleanPath(dir);
    if (target == m_directory)
        return;
    WorkingDirectory::enter(target); // throws before anything here changes
    m_directory = target;
    list();
    if (OnChange)
        OnChange();
}

void DirectoryListBox::list()
{
    const QSignalBlocker quiet(this);
    clear();
    // The chain of open folders: "/", then each level down to the one shown.
    const QStringList parts = m_directory.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString path = QStringLiteral("/");
    addEntry(path, path, 0, true);
    for (int depth = 0; depth < parts.size(); ++depth) {
        path = WorkingDirectory::join(path, parts[depth]);
        addEntry(parts[depth], path, depth + 1, true);
    }
    setCurrentRow(count() - 1);
    // Its subdirectories; dot-directories are hidden like dot-files.
    const QStringList children = QDir(m_directory).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& child : children)
        addEntry(child, WorkingDirectory::join(m_directory, child), int(parts.size()) + 1, false);
}

void DirectoryListBox::addEntry(const QString& text, const QString& path, int depth, bool open)
{
    auto* item = new QListWidgetItem(QString(depth * 2, QLatin1Char(' ')) + text, this);
    item->setData(PathRole, path);
    item->setIcon(style()->standardIcon(open ? QStyle::SP_DirOpenIcon : QStyle::SP_DirIcon));
    item->setSizeHint(QSize(fontMetrics().horizontalAdvance(item->text()) + m_itemHeight + 8, m_itemHeight));
}

void DirectoryListBox::enterItem(const QListWidgetItem* item)
{
    if (item)
        setDirectory(item->data(PathRole).toString());
}

void DirectoryListBox::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        ErrorBoundary::guard([this] { enterItem(currentItem()); });
        return;
    }
    QListWidget::keyPressEvent(event);
}

void DirectoryListBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Entering rebuilds the list, so Qt's own double-click handling (which
    // still holds the old entry) is not run.
    if (event->button() != Qt::LeftButton)
        return;
    const QListWidgetItem* item = itemAt(event->position().toPoint());
    ErrorBoundary::guard([this, item] { enterItem(item); });
}
