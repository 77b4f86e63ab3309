// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/SliderValue.h"

#include "model/RunError.h"

#include <algorithm>
#include <utility>

// Holds a slider's range and position and tells the two callbacks about changes. The setters store
// the new state first and then go through changed(), so a callback reads finished values.
// Construction calls neither callback, and raises a max below min to min instead of throwing.
SliderValue::SliderValue(int min, int max, int position, Callback onUpdate, Callback onChange)
    : m_min(min)
    , m_max(std::max(min, max))
    , m_position(std::clamp(position, m_min, m_max))
    , m_onUpdate(std::move(onUpdate))
    , m_onChange(std::move(onChange))
{
}

// Each end is checked against the other as it stands: going from 0..10 to 20..30 needs setMax
// first.
void SliderValue::setMin(int min)
{
    applyRange(min, m_max);
}

void SliderValue::setMax(int max)
{
    applyRange(m_min, max);
}

void SliderValue::applyRange(int min, int max)
{
    if (max < min)
        throw RunError("Scrollbar property out of range");
    if (min == m_min && max == m_max)
        return;
    m_min = min;
    m_max = max;
    const int clamped = std::clamp(m_position, m_min, m_max);
    const bool moved = clamped != m_position;
    m_position = clamped;
    changed(moved);
}

void SliderValue::setPosition(int position)
{
    const int clamped = std::clamp(position, m_min, m_max);
    // The clamped value is compared, so asking for 700 while already at a maximum of 511 runs
    // nothing.
    if (clamped == m_position)
        return;
    m_position = clamped;
    changed(true);
}

void SliderValue::changed(bool positionMoved)
{
    // The views first: if the handler fails, what they show is still true.
    if (m_onUpdate)
        m_onUpdate();
    if (positionMoved && m_onChange)
        m_onChange();
}
