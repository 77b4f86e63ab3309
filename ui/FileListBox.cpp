// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/FileListBox.h"

#include "model/DirectoryListing.h"
#include "model/NativeName.h"
#include "ui/ErrorBoundary.h"
#include "ui/WorkingDirectory.h"

#include <QAbstractListModel>
#include <QDir>
#include <QSignalBlocker>

#include <algorithm>
#include <vector>

namespace {

constexpr int HeldNameRole = Qt::UserRole;
// Rows are as wide as the widest name, found among the longest ones: the
// width of every name of a huge folder is not worth measuring.
constexpr qsizetype MeasuredNames = 200;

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

// Case-insensitive order; names that differ only in case keep a fixed order.
// Each name is folded once, not at every comparison.
void sortIgnoringCase(QStringList& names)
{
    struct Folded {
        QString key;
        qsizetype index;
    };
    std::vector<Folded> folded;
    folded.reserve(std::size_t(names.size()));
    for (qsizetype i = 0; i < names.size(); ++i)
        folded.push_back({ names[i].toCaseFolded(), i });
    std::sort(folded.begin(), folded.end(), [&names](const Folded& a, const Folded& b) {
        const int order = QString::compare(a.key, b.key);
        return order != 0 ? order < 0 : names[a.index] < names[b.index];
    });
    QStringList sorted;
    sorted.reserve(names.size());
    for (const Folded& name : folded)
        sorted.append(std::move(names[name.index]));
    names = std::move(sorted);
}

} // namespace

// The names of one reading, as held (DisplayRole shows them). Each row's
// text is made only when the view draws that row.
class FileListBox::Names : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    void setNames(QStringList names, QSize rowSize)
    {
        beginResetModel();
        m_names = std::move(names);
        m_rowSize = rowSize;
        endResetModel();
    }
    const QStringList& names() const { return m_names; }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_names.size()); }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_names.size())
            return {};
        switch (role) {
        case Qt::DisplayRole:
            return NativeName::shown(m_names[index.row()]);
        case HeldNameRole:
            return m_names[index.row()];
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
    QStringList m_names;
    QSize m_rowSize;
};

FileListBox::FileListBox(QWidget* parent, const QString& dir, const QString& mask, int itemHeight)
    : QListView(parent)
    , m_names(new Names(this))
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

void FileListBox::readAs(const QString& dir, const QString& mask)
{
    WorkingDirectory::enter(dir); // throws before anything here changes
    m_directory = dir;
    m_mask = mask;
    // The directory just entered, whatever its name leads to by now.
    QStringList names
        = DirectoryListing::read(QStringLiteral("."), DirectoryListing::Kind::RegularFiles, patternsOf(mask));
    sortIgnoringCase(names);

    QStringList longest = names;
    if (longest.size() > MeasuredNames) {
        std::nth_element(longest.begin(), longest.begin() + MeasuredNames, longest.end(),
            [](const QString& a, const QString& b) { return a.size() > b.size(); });
        longest.resize(MeasuredNames);
    }
    int width = 0;
    for (const QString& name : longest)
        width = std::max(width, fontMetrics().horizontalAdvance(NativeName::shown(name)));
    {
        const QSignalBlocker quiet(selectionModel());
        m_names->setNames(std::move(names), QSize(width + 8, m_itemHeight));
        clearSelection();
    }
    if (OnChange)
        OnChange();
}

QString FileListBox::FileName() const
{
    const QModelIndexList chosen = selectionModel()->selectedRows();
    if (chosen.isEmpty())
        return {};
    return WorkingDirectory::join(m_directory, chosen.first().data(HeldNameRole).toString());
}
