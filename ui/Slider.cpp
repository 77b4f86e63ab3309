#include "ui/Slider.h"

#include "model/RunError.h"
#include "ui/ErrorBoundary.h"

#include <QSignalBlocker>

#include <algorithm>

Slider::Slider(QWidget* parent, int min, int max, int position)
    : QScrollBar(Qt::Horizontal, parent)
    , m_min(min)
    , m_max(max)
    , m_position(std::clamp(position, min, max))
{
    setSingleStep(1);
    setPageStep(1);
    setTracking(true); // the handler follows every movement of a drag
    setInvertedControls(false); // a horizontal QScrollBar lowers on Right otherwise
    setFocusPolicy(Qt::StrongFocus);
    mirror();
    connect(this, &QAbstractSlider::valueChanged, this, [this](int value) { userMoved(value); });
}

void Slider::setMin(int min)
{
    applyRange(min, m_max);
}

void Slider::setMax(int max)
{
    applyRange(m_min, max);
}

void Slider::applyRange(int min, int max)
{
    if (max < min)
        throw RunError("Scrollbar property out of range");
    m_min = min;
    m_max = max;
    const int clamped = std::clamp(m_position, m_min, m_max);
    const bool moved = clamped != m_position;
    m_position = clamped;
    mirror();
    if (moved && OnChange)
        OnChange();
}

void Slider::setPosition(int position)
{
    const int clamped = std::clamp(position, m_min, m_max);
    if (clamped == m_position)
        return;
    m_position = clamped;
    mirror();
    if (OnChange)
        OnChange();
}

void Slider::mirror()
{
    const QSignalBlocker blocker(this);
    setRange(m_min, m_max);
    setValue(m_position);
}

void Slider::userMoved(int value)
{
    // Entry point of user input: the boundary shows a failure of the handler.
    ErrorBoundary::guard([&] { setPosition(value); });
}
