// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/filedialogs/DirectoryListBox.h"

#include "model/DirectoryListingReader.h"
#include "model/NativeName.h"
#include "ui/filedialogs/WorkingDirectory.h"
#include "ui/shared/ErrorBoundary.h"

#include <QAbstractListModel>
#include <QDir>
#include <QIcon>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>

#include <algorithm>
#include <utility>

namespace {

constexpr int PathRole = Qt::UserRole;
// Rows are as wide as the widest entry, found among the longest subfolders:
// the width of every name of a huge folder is not worth measuring.
constexpr qsizetype MeasuredNames = 200;
// While a folder is read, only the longest few of each part that comes in:
// every measurement costs the window's thread.
constexpr qsizetype MeasuredWhileReading = 20;

QString indented(const QString& name, qsizetype depth)
{
    return QString(depth * 2, QLatin1Char(' ')) + NativeName::shown(name);
}

} // namespace

// The chain of open folders ("/", then each level down to the one shown),
// then the subfolders of the last. Each row's text is made only when the
// view draws that row; all rows share the two icons.
class DirectoryListBox::Entries : public QAbstractListModel {
public:
    Entries(QObject* parent, QIcon open, QIcon closed)
        : QAbstractListModel(parent)
        , m_openIcon(std::move(open))
        , m_closedIcon(std::move(closed))
    {
    }

    void setEntries(const QStringList& chainPaths, SortedNames children, QSize rowSize)
    {
        beginResetModel();
        m_chainPaths = chainPaths;
        SortedNames old = std::exchange(m_children, std::move(children));
        m_rowSize = rowSize;
        endResetModel();
        SortedNames::release(std::move(old));
    }

    // More subfolders of the same listing, in their places: the rows held
    // by the view (the selected and the current one) follow their entries.
    void growChildren(const SortedNames& children, QSize rowSize)
    {
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        const QModelIndexList before = persistentIndexList();
        QModelIndexList after;
        for (const QModelIndex& index : before) {
            const qsizetype row = index.row();
            after.append(row < chainLength() ? index : createIndex(int(chainLength() + children.rowOf(child(row))), 0));
        }
        m_children = children;
        m_rowSize = rowSize;
        changePersistentIndexList(before, after);
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }
    qsizetype chainLength() const { return m_chainPaths.size(); }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_chainPaths.size() + m_children.size());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= rowCount())
            return {};
        const qsizetype row = index.row();
        const bool open = row < m_chainPaths.size();
        switch (role) {
        case Qt::DisplayRole:
            return open ? indented(nameOf(m_chainPaths[row]), row) : indented(child(row), m_chainPaths.size());
        case Qt::DecorationRole:
            return open ? m_openIcon : m_closedIcon;
        case PathRole:
            return open ? m_chainPaths[row] : WorkingDirectory::join(m_chainPaths.last(), child(row));
        case Qt::SizeHintRole:
            return m_rowSize;
        default:
            return {};
        }
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren : Qt::NoItemFlags;
    }

    static QString nameOf(const QString& path)
    {
        return path == QStringLiteral("/") ? path : path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    }

private:
    const QString& child(qsizetype row) const { return m_children.names()[row - chainLength()]; }

    QIcon m_openIcon;
    QIcon m_closedIcon;
    QStringList m_chainPaths;
    SortedNames m_children;
    QSize m_rowSize;
};

DirectoryListBox::DirectoryListBox(QWidget* parent, const QString& dir, int itemHeight)
    : QListView(parent)
    , m_entries(
          new Entries(this, style()->standardIcon(QStyle::SP_DirOpenIcon), style()->standardIcon(QStyle::SP_DirIcon)))
    , m_reader(new DirectoryListingReader(
          DirectoryListing::Kind::Directories, SortedNames::Order::ByName, MeasuredNames, this))
    , m_directory(QDir::cleanPath(dir))
    , m_itemHeight(itemHeight)
{
    setModel(m_entries);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformItemSizes(true);
    setIconSize(QSize(itemHeight - 4, itemHeight - 4)); // folder icons fit the rows
    // Not listed yet: its dialog lists it when first shown, which keeps the
    // directory reading out of the program's start-up.
    QObject::connect(m_reader, &DirectoryListingReader::grown, this,
        [this](const QStringList& longest) { showRead(longest, false); });
    QObject::connect(m_reader, &DirectoryListingReader::finished, this,
        [this](const QStringList& longest) { showRead(longest, true); });
}

bool DirectoryListBox::isReading() const
{
    return m_reader->isReading();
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
    QStringList chainPaths { QStringLiteral("/") };
    for (const QString& part : m_directory.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        chainPaths.append(WorkingDirectory::join(chainPaths.last(), part));
    // Its subdirectories; dot-directories are hidden like dot-files.
    m_reader->start(m_directory);

    const qsizetype depth = chainPaths.size();
    m_chainWidth = 0;
    for (qsizetype row = 0; row < depth; ++row)
        m_chainWidth
            = std::max(m_chainWidth, fontMetrics().horizontalAdvance(indented(Entries::nameOf(chainPaths[row]), row)));
    m_width = m_chainWidth;

    const QSignalBlocker quiet(selectionModel());
    m_entries->setEntries(chainPaths, m_reader->names(), QSize(m_width + m_itemHeight + 8, m_itemHeight));
    setCurrentIndex(m_entries->index(int(depth - 1)));
    viewport()->setCursor(Qt::BusyCursor);
}

void DirectoryListBox::showRead(const QStringList& longest, bool over)
{
    const qsizetype depth = m_entries->chainLength();
    int width = m_chainWidth;
    const qsizetype measured = over ? longest.size() : std::min(longest.size(), MeasuredWhileReading);
    for (const QString& name : longest.first(measured))
        width = std::max(width, fontMetrics().horizontalAdvance(indented(name, depth)));
    // In the end the width of the longest of all, as if read at once.
    m_width = over ? width : std::max(m_width, width);
    // A user who scrolled keeps the row at the top in sight.
    const QPersistentModelIndex top(verticalScrollBar()->value() > 0 ? indexAt(QPoint(0, 0)) : QModelIndex());
    m_entries->growChildren(m_reader->names(), QSize(m_width + m_itemHeight + 8, m_itemHeight));
    if (top.isValid())
        scrollTo(top, QAbstractItemView::PositionAtTop);
    if (over)
        viewport()->unsetCursor();
}

void DirectoryListBox::enterRow(const QModelIndex& index)
{
    if (index.isValid())
        setDirectory(index.data(PathRole).toString());
}

void DirectoryListBox::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        ErrorBoundary::guard([this] { enterRow(currentIndex()); });
        return;
    }
    QListView::keyPressEvent(event);
}

void DirectoryListBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Entering rebuilds the list, so Qt's own double-click handling (which
    // still holds the old entry) is not run.
    if (event->button() != Qt::LeftButton)
        return;
    const QModelIndex index = indexAt(event->position().toPoint());
    ErrorBoundary::guard([this, index] { enterRow(index); });
}
