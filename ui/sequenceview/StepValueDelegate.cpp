// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/sequenceview/StepValueDelegate.h"

#include "editor/SequenceEditor.h"
#include "ui/sequenceview/StepListModel.h"

#include <QApplication>
#include <QPainter>
#include <QProxyStyle>
#include <QSpinBox>
#include <QStaticText>

#include <utility>

namespace {

// The sliders' ranges (the editor's ScrollBar2 and ScrollBar3 .. ScrollBar10).
constexpr std::pair<int, int> PositionRange { 0, 511 };
constexpr std::pair<int, int> TimeRange { 1, 255 };

constexpr char StoredProperty[] = "storedValue";

// Styles that draw an item view's cell as Qt's common style does: a panel,
// the text in the palette's colour, a focus frame. Others may draw it their
// own way and keep the style's path.
bool drawsItemsAsTheCommonStyle(const QStyle* style)
{
    if (const auto* proxy = qobject_cast<const QProxyStyle*>(style))
        style = proxy->baseStyle();
    const QString name = style->name();
    return name.compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String("windows"), Qt::CaseInsensitive) == 0;
}

} // namespace

StepValueDelegate::StepValueDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

// The table's cells as the style draws them (panel, text, focus frame), each
// text laid out once and kept: the style's own path lays a cell's text out
// three times at every paint, which for a window of cells is milliseconds of
// the window's thread, which must stay free for the user's input. Cells with an
// icon, a check box, an editor, several lines or text too long for them, and
// styles of their own, take the style's path.
void StepValueDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QWidget* widget = item.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    // Where the text goes: the cell less the style's margins.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect room = item.rect.adjusted(margin, 0, -margin, 0);
    const bool plain = drawsItemsAsTheCommonStyle(style) && !item.text.isEmpty()
        && !item.text.contains(QChar::LineSeparator) && !item.text.contains(u'\n')
        && !(item.state & QStyle::State_Editing)
        && !(item.features & (QStyleOptionViewItem::HasDecoration | QStyleOptionViewItem::HasCheckIndicator));
    const QStaticText* text = plain ? &laidOut(item.text, item.font) : nullptr;
    if (!text || text->size().width() > room.width()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    painter->save();
    painter->setClipRect(item.rect);
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &item, painter, widget);
    QPalette::ColorGroup group = item.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(item.state & QStyle::State_Active))
        group = QPalette::Inactive;
    const bool selected = item.state & QStyle::State_Selected;
    painter->setPen(item.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    painter->setFont(item.font);
    // Placed as the style places a line of text: its size rounded, aligned in the room.
    const QSize size = QSizeF(text->size().width(), QFontMetricsF(item.font).height()).toSize();
    painter->drawStaticText(QStyle::alignedRect(item.direction, item.displayAlignment, size, room).topLeft(), *text);
    if (item.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(item);
        focus.rect = style->subElementRect(QStyle::SE_ItemViewItemFocusRect, &item, widget);
        focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
        const QPalette::ColorGroup frameGroup
            = item.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
        focus.backgroundColor = item.palette.color(frameGroup, selected ? QPalette::Highlight : QPalette::Window);
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
    }
    painter->restore();
}

const QStaticText& StepValueDelegate::laidOut(const QString& text, const QFont& font) const
{
    const QString key = font.key() + QChar(0) + text;
    if (QStaticText* known = m_laidOut.object(key))
        return *known;
    auto* made = new QStaticText(text);
    made->setTextFormat(Qt::PlainText);
    made->prepare(QTransform(), font);
    m_laidOut.insert(key, made);
    return *made;
}

std::pair<int, int> StepValueDelegate::rangeOf(int column)
{
    const int field = StepListModel::fieldOf(column);
    if (field < 0)
        return { 0, -1 };
    return field == TimeField ? TimeRange : PositionRange;
}

QWidget* StepValueDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const auto [low, high] = rangeOf(index.column());
    if (high < low)
        return nullptr;
    auto* box = new QSpinBox(parent);
    box->setFrame(false);
    box->setRange(low, high);
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return box;
}

void StepValueDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* box = static_cast<QSpinBox*>(editor);
    const int stored = index.data(Qt::DisplayRole).toInt();
    box->setProperty(StoredProperty, stored);
    box->setValue(stored); // clamped into the range, as the slider shows it
    box->selectAll();
}

void StepValueDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* box = static_cast<QSpinBox*>(editor);
    box->interpretText();
    const int stored = box->property(StoredProperty).toInt();
    const bool outOfRange = stored < box->minimum() || stored > box->maximum();
    // Opened and closed on a value the range cannot hold, with nothing else
    // typed: the stored value stays.
    if (outOfRange && box->value() == std::clamp(stored, box->minimum(), box->maximum()))
        return;
    model->setData(index, box->value(), Qt::EditRole);
}
