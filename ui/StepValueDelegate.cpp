// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/StepValueDelegate.h"

#include "editor/SequenceEditor.h"
#include "ui/StepListModel.h"

#include <QSpinBox>

#include <utility>

namespace {

// The sliders' ranges (the editor's ScrollBar2 and ScrollBar3 .. ScrollBar10).
constexpr std::pair<int, int> PositionRange { 0, 511 };
constexpr std::pair<int, int> TimeRange { 1, 255 };

constexpr char StoredProperty[] = "storedValue";

} // namespace

StepValueDelegate::StepValueDelegate(Commit commit, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_commit(std::move(commit))
{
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

void StepValueDelegate::setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const
{
    auto* box = static_cast<QSpinBox*>(editor);
    box->interpretText();
    const int stored = box->property(StoredProperty).toInt();
    const bool outOfRange = stored < box->minimum() || stored > box->maximum();
    // Opened and closed on a value the range cannot hold, with nothing else
    // typed: the stored value stays.
    if (outOfRange && box->value() == std::clamp(stored, box->minimum(), box->maximum()))
        return;
    m_commit(index, box->value());
}
