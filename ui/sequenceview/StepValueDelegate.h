// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCache>
#include <QStaticText>
#include <QStyledItemDelegate>

#include <functional>

// Edits a position or a step time in place with a spin box over the cell,
// in the range of its slider (positions 0..511, time 1..255). Enter commits,
// Escape cancels. What is committed goes to the model as its value
// (setData, Qt::EditRole), which makes it an undoable command. A value a file brought
// beyond the range stays as stored unless another value is typed. Draws the
// step list's cells as the style does, their texts laid out once and kept.
class StepValueDelegate : public QStyledItemDelegate {
public:
    explicit StepValueDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

    // The range a column's values are edited in; {0, -1} for a column that is not edited.
    static std::pair<int, int> rangeOf(int column);

private:
    // The text of a cell laid out in a font, kept for the next paints (the
    // same numbers come again and again); valid until the next call.
    const QStaticText& laidOut(const QString& text, const QFont& font) const;

    mutable QCache<QString, QStaticText> m_laidOut { 4096 };
};
