// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/filedialogs/FileDialogColumns.h"

#include <QAbstractFileIconProvider>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLocale>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTreeView>

#include <algorithm>

namespace FileDialogColumns {
namespace {

// The columns of the dialog's file system model.
constexpr int SizeColumn = 1;
constexpr int TypeColumn = 2;
constexpr int DateColumn = 3;

// The model writes sizes and dates in the system's locale; the program's
// default locale is taken as well, in case they differ.
QList<QLocale> shownLocales()
{
    return { QLocale::system(), QLocale() };
}

QStringList widestSizes()
{
    QStringList texts;
    for (const QLocale& locale : shownLocales()) {
        // Below 1024 of each unit: four digits and two decimals at most.
        qint64 unit = 1;
        for (int power = 0; power <= 5; ++power, unit *= 1024)
            texts.append(locale.formattedDataSize(power == 0 ? 1023 : unit * 1023 + unit * 99 / 100));
    }
    return texts;
}

QStringList widestDates()
{
    // Two-digit days, months and hours, late in the evening (the widest in
    // a 12-hour clock) and in the afternoon.
    const QDateTime samples[] = {
        QDateTime(QDate(2028, 12, 28), QTime(23, 58, 58)),
        QDateTime(QDate(2028, 10, 30), QTime(22, 48, 48)),
        QDateTime(QDate(2028, 9, 29), QTime(12, 58, 58)),
        QDateTime(QDate(2028, 11, 30), QTime(10, 48, 48)),
    };
    QStringList texts;
    for (const QLocale& locale : shownLocales()) {
        for (const QDateTime& sample : samples)
            texts.append(locale.toString(sample, QLocale::ShortFormat));
    }
    return texts;
}

// What the type column says of a folder, a file and a drive: the model
// takes it from the dialog's icon provider.
QStringList widestTypes(const QFileDialog& dialog)
{
    QStringList texts;
    if (const QAbstractFileIconProvider* provider = dialog.iconProvider()) {
        texts.append(provider->type(QFileInfo(dialog.directory().absolutePath())));
        texts.append(provider->type(QFileInfo(dialog.directory(), QStringLiteral("taniec.csv"))));
        texts.append(provider->type(QFileInfo(QDir::rootPath())));
    }
    return texts;
}

// The width an item of the view needs for the widest of texts, margins included.
int widthFor(const QTreeView& view, const QStringList& texts)
{
    QStyleOptionViewItem option;
    option.initFrom(&view);
    option.font = view.font();
    option.fontMetrics = view.fontMetrics();
    option.features = QStyleOptionViewItem::HasDisplay;
    int widest = 0;
    for (const QString& text : texts) {
        option.text = text;
        widest = std::max(widest, view.style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, {}, &view).width());
    }
    return widest;
}

// The show event comes once the dialog and its view are laid out and before
// the window is mapped, so a wider dialog never shows narrow first.
class WidenOnShow : public QObject {
public:
    WidenOnShow(QFileDialog& dialog, QTreeView& view)
        : QObject(&dialog)
        , m_dialog(dialog)
        , m_view(view)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &m_dialog && event->type() == QEvent::Show) {
            // Room for a vertical scroll bar too, which a longer list brings.
            const QScrollBar* bar = m_view.verticalScrollBar();
            const int barRoom
                = bar->isVisible() ? 0 : m_view.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, bar);
            const int lacking = m_view.header()->length() + barRoom - m_view.viewport()->width();
            const QScreen* screen = m_dialog.screen();
            const int room = screen ? screen->availableGeometry().width() : m_dialog.width() + lacking;
            if (lacking > 0)
                m_dialog.resize(
                    std::max(m_dialog.width(), std::min(m_dialog.width() + lacking, room)), m_dialog.height());
            deleteLater(); // the first showing only: afterwards the user decides
            m_dialog.removeEventFilter(this);
        }
        return false;
    }

private:
    QFileDialog& m_dialog;
    QTreeView& m_view;
};

} // namespace

void fit(QFileDialog& dialog)
{
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!view || !view->model() || view->model()->columnCount() <= DateColumn)
        return;
    QHeaderView* header = view->header();
    const auto widen = [header](int column, int contents) {
        header->resizeSection(
            column, std::max({ header->sectionSize(column), header->sectionSizeHint(column), contents }));
    };
    widen(SizeColumn, widthFor(*view, widestSizes()));
    widen(TypeColumn, widthFor(*view, widestTypes(dialog)));
    widen(DateColumn, widthFor(*view, widestDates()));
    // Once laid out for its first showing, and before it is on screen, the
    // dialog grows so that all the columns are in sight, within the screen.
    dialog.installEventFilter(new WidenOnShow(dialog, *view));
}

} // namespace FileDialogColumns
