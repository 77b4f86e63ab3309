// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/sequenceview/ChartAxis.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// A tick interval of 1, 2 or 5 times a power of ten giving about `count` ticks.
double niceInterval(double span, int count)
{
    const double raw = span / std::max(1, count);
    if (!(raw > 0) || !std::isfinite(raw))
        return 1;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double step : { 1.0, 2.0, 5.0 })
        if (raw <= step * power)
            return step * power;
    return 10 * power;
}

} // namespace

ChartAxis::ChartAxis(QString title)
    : m_title(std::move(title))
{
}

void ChartAxis::setRange(double low, double high, int tickCount)
{
    m_min = low;
    m_max = high;
    m_interval = niceInterval(high - low, tickCount);
    m_decimals = std::max(0, static_cast<int>(-std::floor(std::log10(m_interval))));
}

std::vector<double> ChartAxis::ticks() const
{
    std::vector<double> values;
    // A hair of slack, so that a tick on the range's edge is not lost to rounding.
    const double slack = m_interval * 1e-9;
    for (double index = std::ceil((m_min - slack) / m_interval); index * m_interval <= m_max + slack; ++index)
        values.push_back(index * m_interval);
    return values;
}

QString ChartAxis::label(double value) const
{
    // Rounding leaves -0.0 just below a tick at 0: it is written "0".
    if (std::abs(value) < m_interval * 1e-6)
        value = 0;
    return QString::number(value, 'f', m_decimals);
}
