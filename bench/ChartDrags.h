// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/sequenceview/SequenceChart.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>

#include <optional>
#include <vector>

// Drags on the sequence view's curves as a hand makes them, for the
// benchmarks that time them: the events go to the chart's viewport as the
// window system sends them.
class ChartHand {
public:
    explicit ChartHand(SequenceChart& chart)
        : m_chart(chart)
    {
    }

    void press(QPointF at) { send(QEvent::MouseButtonPress, at, Qt::LeftButton); }
    void moveTo(QPointF at) { send(QEvent::MouseMove, at, Qt::LeftButton); }
    void release(QPointF at) { send(QEvent::MouseButtonRelease, at, Qt::NoButton); }

    // A point's path: up by 2 px a motion for 49 motions, back down and up
    // again, the last motion 40 px above where it was taken (the drag leaves
    // an undo step).
    static std::vector<QPointF> pointPath(QPointF taken, int motions = 100)
    {
        std::vector<QPointF> path;
        for (int k = 1; k < motions; ++k)
            path.push_back(taken - QPointF(0, (k % 50) * 2.0));
        path.push_back(taken - QPointF(0, 40));
        return path;
    }
    // A boundary's path: left and right of where it was taken, by up to 24 px.
    static std::vector<QPointF> boundaryPath(QPointF grip, int motions = 100)
    {
        std::vector<QPointF> path;
        for (int k = 1; k <= motions; ++k)
            path.push_back(grip + QPointF(k % 2 ? 4.0 : -4.0, 0) * (k % 7));
        return path;
    }

    // Zoomed in with the wheel on a step's boundary until the boundaries lie
    // apart (seen whole, they lie closer together than a grip, and a press
    // there pans); then a place on it away from its points, if there is one.
    std::optional<QPointF> boundaryGrip(int step)
    {
        QWidget* plot = m_chart.viewport();
        while (m_chart.ticksPerColumn() > 200) {
            const QPointF on = *m_chart.pointOf(step, 0);
            QWheelEvent wheel(
                on, plot->mapToGlobal(on), {}, { 0, 120 }, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(plot, &wheel);
        }
        const double x = m_chart.pointOf(step, 0)->x();
        for (double y = m_chart.plotArea().top() + 8; y < m_chart.plotArea().bottom(); y += 3) {
            const auto hit = m_chart.hitAt(QPointF(x, y));
            if (hit && hit->step == step && hit->channel < 0)
                return QPointF(x, y);
        }
        return std::nullopt;
    }

private:
    void send(QEvent::Type type, QPointF at, Qt::MouseButtons buttons)
    {
        QWidget* plot = m_chart.viewport();
        QMouseEvent event(type, at, plot->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(plot, &event);
    }

    SequenceChart& m_chart;
};
