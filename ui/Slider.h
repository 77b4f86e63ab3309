#pragma once

#include <QScrollBar>

#include <functional>

// A horizontal slider with the editor's semantics. Min, Max and Position live
// here; the QScrollBar only mirrors them.
// - Setting Position clamps it; on a real change the handler runs before the
//   setter returns, otherwise nothing runs.
// - A range with Max below Min fails with "Scrollbar property out of range"
//   and changes nothing; otherwise Position is clamped into the new range and
//   the handler runs if that moved it.
// - User actions (arrows, keys, track clicks, Home/End, every movement of a
//   drag) go through the same setter, inside the error boundary.
// Handlers are called directly, never through a Qt signal, so a failure in a
// handler run from code reaches the code that moved the slider.
class Slider : public QScrollBar {
public:
    Slider(QWidget* parent, int min, int max, int position);

    int Min() const { return m_min; }
    int Max() const { return m_max; }
    int Position() const { return m_position; }

    void setMin(int min);
    void setMax(int max);
    void setPosition(int position);

    std::function<void()> OnChange;

private:
    void applyRange(int min, int max);
    void mirror();
    void userMoved(int value);

    int m_min;
    int m_max;
    int m_position;
};
