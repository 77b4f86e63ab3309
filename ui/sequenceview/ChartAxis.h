// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <vector>

// One axis of the sequence chart: its range, a title, and ticks at round
// values (1, 2 or 5 times a power of ten, counted from 0), each labelled with
// as many decimals as the interval between them needs.
class ChartAxis {
public:
    explicit ChartAxis(QString title);

    // The range from low to high with about tickCount ticks.
    void setRange(double low, double high, int tickCount);

    double min() const { return m_min; }
    double max() const { return m_max; }
    double tickInterval() const { return m_interval; }
    const QString& titleText() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }

    // The ticks within the range, lowest first.
    std::vector<double> ticks() const;
    QString label(double value) const;

private:
    QString m_title;
    double m_min = 0;
    double m_max = 1;
    double m_interval = 1;
    int m_decimals = 0;
};
