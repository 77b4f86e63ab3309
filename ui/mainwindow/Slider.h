// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class QScrollBar;
class SliderValue;

// A horizontal slider showing a SliderValue of the editor: the value keeps
// Min, Max and Position, and the scroll bar inside only mirrors them. User
// actions (arrows, keys, track clicks, Home/End, every movement of a drag)
// go to the value's setter inside the error boundary; the owner calls
// showValue() whenever the value changed. The scroll bar is private, and
// whatever changes its range behind our back is undone at once, so the
// widget never shows a range the value does not have.
class Slider : public QWidget {
public:
    Slider(QWidget* parent, SliderValue& value);
    ~Slider() override;

    int Min() const;
    int Max() const;
    int Position() const;

    // Mirrors the value's range and position.
    void showValue();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class Bar;
    void userMoved(int position);

    SliderValue& m_value;
    Bar* m_bar;
};
