// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/ScrollBarParts.h"

#include "ui/mainwindow/Slider.h"

#include <QScrollBar>
#include <QStyleOptionSlider>

// Finds the scroll bar through the slider's focus proxy, null when that is no QScrollBar, and asks
// the bar's own style where a part lies, in the bar's coordinates.
QScrollBar* barOf(Slider* slider)
{
    return qobject_cast<QScrollBar*>(slider->focusProxy());
}

QRect scrollBarPart(const QScrollBar* scrollBar, QStyle::SubControl part)
{
    // The bar's initStyleOption() is protected, so the option is filled by hand. The thumb's place
    // and length follow from the range, the page step and sliderPosition.
    QStyleOptionSlider option;
    option.initFrom(scrollBar);
    option.orientation = scrollBar->orientation();
    option.minimum = scrollBar->minimum();
    option.maximum = scrollBar->maximum();
    option.sliderPosition = scrollBar->sliderPosition();
    option.sliderValue = scrollBar->value();
    option.singleStep = scrollBar->singleStep();
    option.pageStep = scrollBar->pageStep();
    option.upsideDown = scrollBar->invertedAppearance();
    return scrollBar->style()->subControlRect(QStyle::CC_ScrollBar, &option, part, scrollBar);
}
