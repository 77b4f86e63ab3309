// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/shared/AutoLabel.h"

#include <QWidget>

#include <gtest/gtest.h>

TEST(AutoLabel, SizesItselfToItsTextKeepingTheRightEdgeWhenRightAligned)
{
    QWidget parent;
    AutoLabel right(&parent, "0", { 144, 24, 15, 16 }, Qt::AlignRight);
    AutoLabel left(&parent, "Serwo A", { 64, 24, 50, 16 });
    EXPECT_EQ(right.geometry(), QRect(144, 24, 15, 16)); // as listed until the text changes

    right.setCaption("-12345");
    EXPECT_EQ(right.geometry().right(), 144 + 15 - 1);
    EXPECT_GT(right.width(), 15);
    const int wide = right.width();
    right.setCaption("7");
    EXPECT_EQ(right.geometry().right(), 144 + 15 - 1);
    EXPECT_LT(right.width(), wide);

    // A file name that looks like markup is shown and measured as it is.
    right.setCaption("<b>x</b>.seq");
    EXPECT_EQ(right.width(), right.fontMetrics().horizontalAdvance("<b>x</b>.seq"));
    EXPECT_EQ(right.sizeHint().width(), right.width());

    left.setCaption("Serwo A, a much longer caption");
    EXPECT_EQ(left.x(), 64);
    EXPECT_GT(left.width(), 50);
}
