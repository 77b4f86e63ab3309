// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

// The value of a slider: integer Min, Max and Position, with the semantics
// every editing command relies on.
// - Setting Position clamps it to Min..Max; on a real change the change
//   handler runs before the setter returns, otherwise nothing runs.
// - A range with Max below Min fails with "Scrollbar property out of range"
//   and changes nothing; otherwise the range is stored, Position is clamped
//   into it, and the handler runs if that moved it (it sees the new range).
// Two callbacks are fixed at construction: onUpdate tells the views that
// something they show changed (range or position) and runs first; onChange
// is the program's change handler.
class SliderValue {
public:
    using Callback = std::function<void()>;

    SliderValue(int min, int max, int position, Callback onUpdate = {}, Callback onChange = {});
    SliderValue(const SliderValue&) = delete;
    SliderValue& operator=(const SliderValue&) = delete;

    int Min() const { return m_min; }
    int Max() const { return m_max; }
    int Position() const { return m_position; }

    void setMin(int min);
    void setMax(int max);
    void setPosition(int position);

private:
    void applyRange(int min, int max);
    void changed(bool positionMoved);

    int m_min;
    int m_max;
    int m_position;
    Callback m_onUpdate;
    Callback m_onChange;
};
