// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/sequenceview/FailureLayer.h"

#include "playback/Trajectory.h"
#include "ui/sequenceview/ChartViewport.h"
#include "ui/sequenceview/ShapedTexts.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace {

// Marks the run's failures with dashed vertical lines, each labelled with its step and reason.
// layOut keeps the x and finished text of those in view, and paint only draws what was kept, so a
// changed stretch, plot size or language shows once layOut has run again.
const QColor FailureColour { 200, 0, 0 };

} // namespace

FailureLayer::FailureLayer(const ChartViewport& viewport, Trajectory& trajectory, ShapedTexts& texts)
    : m_viewport(viewport)
    , m_trajectory(trajectory)
    , m_texts(texts)
{
}

QStringList FailureLayer::texts() const
{
    QStringList texts;
    for (const Mark& mark : m_marks)
        texts << mark.text;
    return texts;
}

void FailureLayer::layOut()
{
    // Cleared before the check for an empty run, so no marks of an earlier run remain.
    m_marks.clear();
    if (m_viewport.runTicks() <= 0)
        return;
    for (const Trajectory::Failure& failure : m_trajectory.failures()) {
        const auto tick = static_cast<double>(failure.tick);
        // Both ends count as in view, so a failure on the plot's very edge is still marked.
        if (tick >= m_viewport.from() && tick <= m_viewport.to())
            m_marks.push_back({ m_viewport.xOfTick(tick),
                QCoreApplication::translate("SequenceChart", "krok %1: %2")
                    .arg(failure.step)
                    .arg(QString::fromStdString(failure.text)) });
    }
}

// The texts one under another from the top, starting again there when they
// reach the bottom.
void FailureLayer::paint(QPainter& painter, const QRectF&)
{
    const QRectF plot = m_viewport.plotArea();
    const QFontMetricsF metrics(m_texts.font());
    // drawText takes the baseline, not the top of the text, hence the start some way below the
    // plot's top.
    double textTop = plot.top() + 2 * metrics.height();
    for (const Mark& failure : m_marks) {
        painter.setPen(QPen(FailureColour, 0, Qt::DashLine));
        painter.drawLine(QPointF(failure.x, plot.top()), QPointF(failure.x, plot.bottom()));
        painter.setPen(FailureColour);
        const double width = metrics.horizontalAdvance(failure.text);
        // Right of its line, unless it would run past the plot: with the right edge at 500 and a
        // text 100 wide, a line at 450 puts it at 398, not 453.
        const double left = std::min(failure.x + 3, plot.right() - width - 2);
        painter.drawText(QPointF(left, textTop), failure.text);
        textTop += metrics.height();
        if (textTop > plot.bottom())
            textTop = plot.top() + 2 * metrics.height();
    }
}
