#include "ui/Slider.h"

#include "editor/ErrorSink.h"
#include "editor/SliderValue.h"

#include <QScrollBar>
#include <QSignalBlocker>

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
