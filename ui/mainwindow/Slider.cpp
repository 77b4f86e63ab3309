// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/mainwindow/Slider.h"

#include "editor/SliderValue.h"
#include "model/ErrorSink.h"

#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyleOptionSlider>

#include <algorithm>
#include <utility>

namespace {

// Colours of the bar. The thumb stands out from its track by more than
// 3:1 in contrast, focused or not, and a focused bar is outlined and tinted
// so that the keyboard's place shows on every slider.
const QColor Track { 0xD8, 0xD8, 0xD8 };
const QColor TrackFocused { 0xCF, 0xE3, 0xFF };
const QColor Thumb { 0x40, 0x40, 0x40 };
const QColor ThumbFocused { 0x00, 0x50, 0xC0 };
const QColor ThumbDisabled { 0x90, 0x90, 0x90 };
const QColor Button { 0xF0, 0xF0, 0xF0 };
const QColor Edge { 0x80, 0x80, 0x80 };
const QColor Arrow { 0x30, 0x30, 0x30 };
const QColor FocusOutline { 0x00, 0x50, 0xC0 };

void drawArrow(QPainter& painter, const QRect& button, bool pointsRight, const QColor& colour)
{
    const int height = std::max(3, std::min(button.height() - 4, button.width() - 2));
    const int half = height / 2;
    const QPointF centre = QRectF(button).center();
    const qreal tip = pointsRight ? half / 2.0 : -half / 2.0;
    QPainterPath triangle;
    triangle.moveTo(centre.x() + tip, centre.y());
    triangle.lineTo(centre.x() - tip, centre.y() - half);
    triangle.lineTo(centre.x() - tip, centre.y() + half);
    triangle.closeSubpath();
    painter.fillPath(triangle, colour);
}

} // namespace

class Slider::Bar : public QScrollBar {
public:
    Bar(Slider* owner)
        : QScrollBar(Qt::Horizontal, owner)
        , m_owner(owner)
    {
        setSingleStep(1);
        setPageStep(1);
        setTracking(true); // the handler follows every movement of a drag
        setInvertedControls(false); // a horizontal QScrollBar lowers on Right otherwise
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    // As on a Windows scroll bar, the keys that point up (Up, Page Up) go
    // towards Min like Left, and those that point down towards Max like
    // Right; a horizontal QScrollBar moves Up and Page Up the other way,
    // so two keys pointing the same way would move the value apart.
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
            switch (event->key()) {
            case Qt::Key_Up:
                triggerAction(SliderSingleStepSub);
                return;
            case Qt::Key_Down:
                triggerAction(SliderSingleStepAdd);
                return;
            case Qt::Key_PageUp:
                triggerAction(SliderPageStepSub);
                return;
            case Qt::Key_PageDown:
                triggerAction(SliderPageStepAdd);
                return;
            default:
                break;
            }
        }
        QScrollBar::keyPressEvent(event);
    }

    void paintEvent(QPaintEvent*) override
    {
        QStyleOptionSlider option;
        initStyleOption(&option);
        const auto part = [&](QStyle::SubControl control) {
            return style()->subControlRect(QStyle::CC_ScrollBar, &option, control, this);
        };
        const bool focused = hasFocus();
        const bool enabled = isEnabled();
        QPainter painter(this);
        painter.fillRect(rect(), focused ? TrackFocused : Track);
        for (const auto& [control, right] :
            { std::pair { QStyle::SC_ScrollBarSubLine, false }, std::pair { QStyle::SC_ScrollBarAddLine, true } }) {
            const QRect button = part(control);
            painter.fillRect(button, Button);
            painter.setPen(Edge);
            painter.drawRect(button.adjusted(0, 0, -1, -1));
            drawArrow(painter, button, right, enabled ? Arrow : ThumbDisabled);
        }
        painter.fillRect(part(QStyle::SC_ScrollBarSlider), !enabled ? ThumbDisabled : focused ? ThumbFocused : Thumb);
        if (focused) {
            painter.setPen(QPen(FocusOutline, 1));
            painter.drawRect(rect().adjusted(0, 0, -1, -1));
        }
    }

    void sliderChange(SliderChange change) override
    {
        QScrollBar::sliderChange(change);
        // Only the value's range may stand here.
        const SliderValue& value = m_owner->m_value;
        if (change == SliderRangeChange && (minimum() != value.Min() || maximum() != value.Max()))
            m_owner->showValue();
    }

private:
    Slider* m_owner;
};

Slider::Slider(QWidget* parent, SliderValue& value)
    : QWidget(parent)
    , m_value(value)
    , m_bar(new Bar(this))
{
    setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(m_bar);
    showValue();
    connect(m_bar, &QAbstractSlider::valueChanged, this, [this](int position) { userMoved(position); });
}

Slider::~Slider() = default;

int Slider::Min() const
{
    return m_value.Min();
}

int Slider::Max() const
{
    return m_value.Max();
}

int Slider::Position() const
{
    return m_value.Position();
}

void Slider::showValue()
{
    const QSignalBlocker quiet(m_bar);
    m_bar->setRange(m_value.Min(), m_value.Max());
    m_bar->setValue(m_value.Position());
}

void Slider::userMoved(int position)
{
    // Entry point of user input: a failure of the handlers is shown, and the
    // bar shows the value however far the handlers got.
    ErrorSink::guard([&] { m_value.setPosition(position); });
    showValue();
}

void Slider::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_bar->setGeometry(rect());
}
