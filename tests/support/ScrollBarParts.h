// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>
#include <QStyle>

class QScrollBar;
class Slider;

// The scroll bar a slider shows, where its keys and clicks land.
QScrollBar* barOf(Slider* slider);

// Where a part of a scroll bar (arrow, track, thumb) is drawn, so that a test
// can click or drag it as a user would.
QRect scrollBarPart(const QScrollBar* scrollBar, QStyle::SubControl part);
