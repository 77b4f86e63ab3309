// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/sequenceview/PosePanel.h"

#include "editor/RobotProfile.h"
#include "editor/SequenceEditor.h"
#include "editor/ServoGuard.h"

#include <QGridLayout>
#include <QLabel>
#include <QScopedValueRollback>
#include <QSlider>
#include <QSpinBox>

#include <algorithm>
#include <utility>

namespace {

// Builds one row per field, the servo channels first and the time last, each with a slider and a
// spin box that are kept equal. Values from the program enter through showStep(), which sets
// m_showing so that the controls' signals are ignored. A user's change runs through edited(),
// which copies it to the field's other control and hands it to m_edit with a drag number. Edits
// share that number until another field is edited or m_lastField is reset.
constexpr int TimeMin = 1;
constexpr int TimeMax = 255;

} // namespace

// The edit callback is called unchecked, so it must be set; dragState may be empty.
PosePanel::PosePanel(Edit edit, DragState dragState, QWidget* parent)
    : QWidget(parent)
    , m_edit(std::move(edit))
    , m_dragState(std::move(dragState))
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 0, 0, 0);
    grid->setVerticalSpacing(2);
    // The field number is at once the grid row, the array index and the number reported to m_edit,
    // so the three must stay in step.
    for (int field = 0; field <= TimeField; ++field) {
        const bool time = field == TimeField;
        const int low = time ? TimeMin : 0;
        const int high = time ? TimeMax : ServoLimits::HighestPosition;
        auto* label = new QLabel(this);
        auto* slider = new QSlider(Qt::Horizontal, this);
        auto* spin = new QSpinBox(this);
        // Ranges are set before the signals are connected: raising the time's minimum to 1 moves
        // its value from 0, which would otherwise be reported as an edit.
        slider->setRange(low, high);
        spin->setRange(low, high);
        // Exact to one unit by the keys; Page Up/Down by ten.
        slider->setSingleStep(1);
        slider->setPageStep(10);
        slider->setMinimumWidth(60);
        // A typed number is one edit, taken with Enter or when the box is left.
        spin->setKeyboardTracking(false);
        label->setBuddy(spin);
        grid->addWidget(label, field, 0);
        grid->addWidget(slider, field, 1);
        grid->addWidget(spin, field, 2);
        const auto index = static_cast<std::size_t>(field);
        sliders[index] = slider;
        spinBoxes[index] = spin;
        labels[index] = label;

        connect(slider, &QSlider::valueChanged, this, [this, field](int value) { edited(field, value); });
        connect(spin, &QSpinBox::valueChanged, this, [this, field](int value) { edited(field, value); });
        connect(slider, &QSlider::sliderPressed, this, [this] {
            m_lastField = -1; // a press begins a drag of its own
            if (m_dragState)
                m_dragState(true);
        });
        connect(slider, &QSlider::sliderReleased, this, [this] {
            m_lastField = -1;
            if (m_dragState)
                m_dragState(false);
        });
    }
    grid->setRowStretch(TimeField + 1, 1);
    grid->setColumnStretch(1, 1);
    setChannelNames({});
}

void PosePanel::setChannelNames(const std::array<QString, ServoCount>& names)
{
    for (int channel = 0; channel < ServoCount; ++channel) {
        const auto index = static_cast<std::size_t>(channel);
        const QString title = RobotProfile::channelTitle(channel, names[index]);
        labels[index]->setText(title);
        const QString tip = tr("Serwo %1 (0–511)").arg(title);
        sliders[index]->setToolTip(tip);
        spinBoxes[index]->setToolTip(tip);
    }
    // The time's texts too, so that the view's one call on a change of
    // language sets all of them.
    const auto time = static_cast<std::size_t>(TimeField);
    labels[time]->setText(tr("Czas"));
    sliders[time]->setToolTip(tr("Czas kroku (1–255)"));
    spinBoxes[time]->setToolTip(sliders[time]->toolTip());
}

void PosePanel::showStep(const TStep& step)
{
    const QScopedValueRollback showing(m_showing, true);
    for (int field = 0; field <= TimeField; ++field) {
        const auto index = static_cast<std::size_t>(field);
        // Clamped for display only: a position of 600 shows as 511 and a time of 0 as 1, while the
        // step itself stays as it is.
        const int value = field == TimeField ? std::clamp<std::int32_t>(step.Time, TimeMin, TimeMax)
                                             : std::clamp<int>(step.Servo[index], 0, ServoLimits::HighestPosition);
        sliders[index]->setValue(value);
        spinBoxes[index]->setValue(value);
    }
}

void PosePanel::edited(int field, int value)
{
    if (m_showing)
        return;
    const auto index = static_cast<std::size_t>(field);
    {
        // The two controls of a field show one value.
        const QScopedValueRollback showing(m_showing, true);
        sliders[index]->setValue(value);
        spinBoxes[index]->setValue(value);
    }
    // From a new panel, spin box edits on fields 2, 2 and 5 get drags 1, 1 and 2; after endDrag()
    // another on 5 gets 3.
    if (field != m_lastField)
        ++m_drags;
    m_lastField = field;
    m_edit(field, value, m_drags);
}
