// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/sequenceview/PosePicture.h"

#include "ui/sequenceview/ChartLayer.h"
#include "ui/sequenceview/PoseFigure.h"

#include <QEvent>
#include <QPainter>
#include <QTimer>

#include <utility>

// Draws the robot's pose, asking m_source for it at each paint instead of keeping a copy. A new
// source, a new profile or a call from outside goes through follow(), which either asks for a
// repaint at once or sets one timer for the rest of the frame.
PosePicture::PosePicture(QWidget* parent)
    : QWidget(parent)
{
    // Qt no longer clears the background, so paintEvent() must fill the whole widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setToolTip(tr("Poza robota: wybrany krok, a w czasie odtwarzania to, co dostaje robot"));
}

void PosePicture::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        setToolTip(tr("Poza robota: wybrany krok, a w czasie odtwarzania to, co dostaje robot"));
    QWidget::changeEvent(event);
}

void PosePicture::setSource(PoseSource source)
{
    m_source = std::move(source);
    follow();
}

void PosePicture::setProfile(const RobotProfile& profile)
{
    m_profile = profile;
    follow();
}

ServoPositions PosePicture::pose() const
{
    return m_source ? m_source() : ServoPositions {};
}

void PosePicture::follow()
{
    if (m_pending)
        return;
    // Before the first paint a whole frame counts as passed. Told 5 ms after a paint, it waits the
    // other 11; calls until then return at m_pending.
    const qint64 since = m_sincePaint.isValid() ? m_sincePaint.elapsed() : FrameMs;
    if (since >= FrameMs) {
        update(); // Qt draws once for any number of these before it does
        return;
    }
    m_pending = true;
    QTimer::singleShot(static_cast<int>(FrameMs - since), this, [this] {
        m_pending = false;
        update();
    });
}

QSize PosePicture::sizeHint() const
{
    return { 200, 200 };
}

QSize PosePicture::minimumSizeHint() const
{
    return { 100, 100 };
}

void PosePicture::paintEvent(QPaintEvent*)
{
    m_sincePaint.start();
    ++m_paints;
    QPainter painter(this);
    // White whatever the style, as the curves: the figure's colours are drawn for it.
    painter.fillRect(rect(), ChartLayer::BackgroundColour);
    PoseFigure::of(m_profile, pose(), size()).draw(painter);
}
