#include "ui/FileListBox.h"

#include "ui/ErrorBoundary.h"
#include "ui/WorkingDirectory.h"

#include <QDir>
#include <QSignalBlocker>

namespace {

// "*.*" means every file, also one without a dot in its name.
QStringList nameFilters(const QString& mask)
{
    QStringList filters = mask.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString& filter : filters) {
        filter = filter.trimmed();
        if (filter == QStringLiteral("*.*"))
            filter = QStringLiteral("*");
    }
    return filters;
}

} // namespace

FileListBox::FileListBox(QWidget* parent, const QString& dir, const QString& mask, int itemHeight)
    : QListWidget(parent)
    , m_directory(QDir::cleanPath(dir))
    , m_mask(mask)
    , m_itemHeight(itemHeight)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    // A selection by the user; the readings report their own change.
    ErrorBoundary::connectGuarded(this, &QListWidget::itemSelectionChanged, this, [this] {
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
    {
        const QSignalBlocker quiet(this);
        clear();
        // Without QDir::Hidden dot-files stay out; without QDir::System so do
        // devices, sockets and pipes. Name filters ignore case by default, and
        // so does the order.
        const QStringList names = QDir(dir).entryList(nameFilters(mask), QDir::Files, QDir::Name | QDir::IgnoreCase);
        for (const QString& name : names) {
            auto* item = new QListWidgetItem(name, this);
            item->setSizeHint(QSize(fontMetrics().horizontalAdvance(name) + 8, m_itemHeight));
        }
        clearSelection();
    }
    if (OnChange)
        OnChange();
}

QString FileListBox::FileName() const
{
    const QList<QListWidgetItem*> chosen = selectedItems();
    if (chosen.isEmpty())
        return {};
    return WorkingDirectory::join(m_directory, chosen.first()->text());
}
