// SPDX-License-Identifier: GPL-3.0-or-later
// The step list's cells as its delegate draws them, beside the style's own
// drawing of the same cells.
#include "ui/sequenceview/StepValueDelegate.h"

#include <QImage>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

// What a user sees of a cell: its background, where its ink lies and the
// ink's strongest colour. Glyphs may fall a fraction of a pixel apart.
struct CellLook {
    QColor background;
    QRect ink;
    QColor strongest;
};

// Sums the differences of the three channels, from 0 for equal colours to 765 for black against
// white; alpha is left out. White against (255, 190, 190) gives 0 + 65 + 65 = 130.
int distance(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// Scans the cell pixel by pixel for whatever stands out from its background. The cell is given in
// image pixels, which match the view's visualRect at a device pixel ratio of 1. Without ink, the
// box stays null and the strongest colour invalid.
CellLook lookOf(const QImage& image, const QRect& cell)
{
    // Away from the focus frame and from the text, which is right-aligned.
    CellLook look { image.pixelColor(cell.left() + 3, cell.center().y()), {}, {} };
    int farthest = 0;
    for (int y = cell.top(); y <= cell.bottom(); ++y) {
        for (int x = cell.left(); x <= cell.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            const int away = distance(pixel, look.background);
            // Faint smoothing at glyph edges does not count as ink: on white, a grey of 236 is 57
            // away and skipped, while 235 is 60 away and counted.
            if (away < 60)
                continue;
            // Uniting with a null rectangle gives the other one, so the first ink pixel starts the
            // box and later ones widen it.
            look.ink |= QRect(x, y, 1, 1);
            if (away > farthest) {
                farthest = away;
                look.strongest = pixel;
            }
        }
    }
    return look;
}

class StepListCells : public ::testing::Test {
protected:
    StepListCells()
    {
        model.setColumnCount(2);
        const auto add = [this](const QString& text, const std::function<void(QStandardItem&)>& dress) {
            auto* item = new QStandardItem(text);
            item->setData(QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter), Qt::TextAlignmentRole);
            dress(*item);
            model.appendRow({ item, new QStandardItem(QStringLiteral("1")) });
        };
        // The order of these rows matters: the test's names and the fixed rows 4, 5 and 7 refer to
        // them by position.
        add(QStringLiteral("65535"), [](QStandardItem&) {});
        add(QStringLiteral("600"), [](QStandardItem& item) { item.setForeground(QColor(200, 0, 0)); });
        add(QStringLiteral("1"), [](QStandardItem& item) { item.setBackground(QColor(255, 190, 190)); });
        add(QStringLiteral("437"), [](QStandardItem& item) {
            QFont bold;
            bold.setBold(true);
            item.setFont(bold);
        });
        add(QStringLiteral("32 767,50"), [](QStandardItem&) {}); // selected
        add(QStringLiteral("12"), [](QStandardItem&) {}); // the focused cell
        add(QString(), [](QStandardItem&) {});
        add(QStringLiteral("a text far too long for its narrow cell"), [](QStandardItem&) {});
        table.setModel(&model);
        table.setColumnWidth(0, 90);
        table.resize(300, 400);
        table.setSelectionBehavior(QAbstractItemView::SelectRows);
        table.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&table));
        table.setFocus();
        table.selectionModel()->select(model.index(4, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // NoUpdate moves the focus to row 5 and leaves row 4 selected, so the two states are drawn
        // in separate rows.
        table.selectionModel()->setCurrentIndex(model.index(5, 0), QItemSelectionModel::NoUpdate);
    }

    // Both delegates draw in the same table, so selection, focus and column widths are equal in
    // the two images. The view does not own the delegate; the caller keeps it alive while it
    // draws.
    QImage drawnBy(QAbstractItemDelegate& delegate)
    {
        table.setItemDelegate(&delegate);
        return table.viewport()->grab().toImage();
    }

    // Declared before the table, so the model is destroyed after the view that shows it.
    QStandardItemModel model;
    QTableView table;
};

TEST_F(StepListCells, LookAsTheStyleDrawsThem)
{
    StepValueDelegate ours;
    QStyledItemDelegate styles;
    const QImage drawn = drawnBy(ours);
    const QImage wanted = drawnBy(styles);
    const char* names[]
        = { "plain", "coloured text", "coloured background", "bold", "selected", "focused", "empty", "too long" };
    for (int row = 0; row < model.rowCount(); ++row) {
        SCOPED_TRACE(names[row]);
        const QRect cell = table.visualRect(model.index(row, 0));
        const CellLook look = lookOf(drawn, cell);
        const CellLook style = lookOf(wanted, cell);
        EXPECT_EQ(look.background, style.background);
        EXPECT_LE(distance(look.strongest, style.strongest), 60)
            << look.strongest.name().toStdString() << " for " << style.strongest.name().toStdString();
        // For the empty row both boxes are null, with equal edges, so the edge checks below hold
        // there too.
        EXPECT_EQ(look.ink.isEmpty(), style.ink.isEmpty());
        EXPECT_LE(std::abs(look.ink.left() - style.ink.left()), 1);
        EXPECT_LE(std::abs(look.ink.right() - style.ink.right()), 1);
        EXPECT_LE(std::abs(look.ink.top() - style.ink.top()), 1);
        EXPECT_LE(std::abs(look.ink.bottom() - style.ink.bottom()), 1);
    }
    // Text that does not fit is the style's to shorten, to the pixel.
    const QRect tooLong = table.visualRect(model.index(7, 0));
    EXPECT_EQ(drawn.copy(tooLong), wanted.copy(tooLong));
}

} // namespace
