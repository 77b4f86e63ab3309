// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/filedialogs/FileListBox.h"

#include "model/DirectoryListingReader.h"
#include "model/NativeName.h"
#include "ui/filedialogs/WorkingDirectory.h"
#include "ui/shared/ErrorBoundary.h"

#include <QAbstractListModel>
#include <QDir>
#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>
#include <utility>

namespace {

constexpr int HeldNameRole = Qt::UserRole;
// Rows are as wide as the widest name, found among the longest ones: the
// width of every name of a huge folder is not worth measuring.
constexpr qsizetype MeasuredNames = 200;
// While a folder is read, only the longest few of each part that comes in:
// every measurement costs the window's thread.
constexpr qsizetype MeasuredWhileReading = 20;

// "*.*" means every file, also one without a dot in its name.
QByteArrayList patternsOf(const QString& mask)
{
    QByteArrayList patterns;
    for (const QString& part : mask.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString pattern = part.trimmed();
        if (pattern == QStringLiteral("*.*") || pattern == QStringLiteral("*"))
            return {}; // everything
        patterns.append(NativeName::encode(pattern));
    }
    return patterns;
}

} // namespace

// The names read so far, as held (DisplayRole shows them). Each row's text
// is made only when the view draws that row.
class FileListBox::Names : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    void setNames(SortedNames names, QSize rowSize)
    {
        beginResetModel();
        SortedNames old = std::exchange(m_names, std::move(names));
        m_rowSize = rowSize;
        endResetModel();
        SortedNames::release(std::move(old));
    }

    // More names of the same reading, in their places: the rows held by the
    // view (the selected and the current one) follow their names.
    void grow(const SortedNames& names, QSize rowSize)
    {
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        const QModelIndexList before = persistentIndexList();
        QModelIndexList after;
        for (const QModelIndex& index : before)
            after.append(createIndex(int(names.rowOf(m_names.names()[index.row()])), 0)); // a row of the new names
        m_names = names;
        m_rowSize = rowSize;
        changePersistentIndexList(before, after);
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_names.size()); }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_names.size())
            return {};
        switch (role) {
        case Qt::DisplayRole:
            return NativeName::shown(m_names.names()[index.row()]);
        case HeldNameRole:
            return m_names.names()[index.row()];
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

private:
    SortedNames m_names;
    QSize m_rowSize;
};

FileListBox::FileListBox(QWidget* parent, const QString& dir, const QString& mask, int itemHeight)
    : QListView(parent)
    , m_names(new Names(this))
    , m_reader(new DirectoryListingReader(
          DirectoryListing::Kind::RegularFiles, SortedNames::Order::IgnoringCase, MeasuredNames, this))
    , m_directory(QDir::cleanPath(dir))
    , m_mask(mask)
    , m_itemHeight(itemHeight)
{
    setModel(m_names);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformItemSizes(true);
    // A selection by the user; the readings report their own change.
    ErrorBoundary::connectGuarded(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (OnChange)
            OnChange();
    });
    QObject::connect(m_reader, &DirectoryListingReader::grown, this,
        [this](const QStringList& longest) { showRead(longest, false); });
    QObject::connect(m_reader, &DirectoryListingReader::finished, this,
        [this](const QStringList& longest) { showRead(longest, true); });
}

void FileListBox::setDirectory(const QString& dir)
{
    readAs(QDir::cleanPath(dir), m_mask);
}

void FileListBox::setMask(const QString& mask)
{
    readAs(m_directory, mask);
}

void FileListBox::read()
{
    readAs(m_directory, m_mask);
}

bool FileListBox::isReading() const
{
    return m_reader->isReading();
}

void FileListBox::readAs(const QString& dir, const QString& mask)
{
    WorkingDirectory::enter(dir); // throws before anything here changes
    m_directory = dir;
    m_mask = mask;
    // The directory just entered, whatever its name leads to by now.
    m_reader->start(QStringLiteral("."), patternsOf(mask));
    m_width = 0;
    {
        const QSignalBlocker quiet(selectionModel());
        m_names->setNames(m_reader->names(), QSize(m_width + 8, m_itemHeight));
        clearSelection();
    }
    viewport()->setCursor(Qt::BusyCursor);
    // Reported now, not when the names are in: what the user types or
    // selects meanwhile stays.
    if (OnChange)
        OnChange();
}

void FileListBox::showRead(const QStringList& longest, bool over)
{
    int width = 0;
    const qsizetype measured = over ? longest.size() : std::min(longest.size(), MeasuredWhileReading);
    for (const QString& name : longest.first(measured))
        width = std::max(width, fontMetrics().horizontalAdvance(NativeName::shown(name)));
    // In the end the width of the longest of all, as if read at once.
    m_width = over ? width : std::max(m_width, width);
    // A user who scrolled keeps the row at the top in sight.
    const QPersistentModelIndex top(verticalScrollBar()->value() > 0 ? indexAt(QPoint(0, 0)) : QModelIndex());
    m_names->grow(m_reader->names(), QSize(m_width + 8, m_itemHeight));
    if (top.isValid())
        scrollTo(top, QAbstractItemView::PositionAtTop);
    if (over)
        viewport()->unsetCursor();
}

QString FileListBox::FileName() const
{
    const QModelIndexList chosen = selectionModel()->selectedRows();
    if (chosen.isEmpty())
        return {};
    return WorkingDirectory::join(m_directory, chosen.first().data(HeldNameRole).toString());
}
