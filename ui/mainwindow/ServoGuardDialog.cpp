// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/mainwindow/ServoGuardDialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

// The labels stay empty until retranslate(), which also reaches into the button box, so it runs
// once every widget exists. setLimits() comes last and fills the boxes from a default ServoLimits.
ServoGuardDialog::ServoGuardDialog(QWidget* parent)
    : QDialog(parent)
{
    auto* grid = new QGridLayout;
    m_least = new QLabel(this);
    m_most = new QLabel(this);
    grid->addWidget(m_least, 0, 1);
    grid->addWidget(m_most, 0, 2);
    for (int k = 0; k < ServoCount; ++k) {
        const auto slot = static_cast<std::size_t>(k);
        auto* label = new QLabel(this);
        m_servoNames[slot] = label;
        minimum[slot] = new QSpinBox(this);
        maximum[slot] = new QSpinBox(this);
        for (QSpinBox* box : { minimum[slot], maximum[slot] })
            box->setRange(0, ServoLimits::HighestPosition);
        label->setBuddy(minimum[slot]);
        // Row 0 holds the column headings, so servo k stands in row k + 1 and the largest change
        // in row ServoCount + 1, below the last servo.
        grid->addWidget(label, k + 1, 0);
        grid->addWidget(minimum[slot], k + 1, 1);
        grid->addWidget(maximum[slot], k + 1, 2);
        // Each bounds the other, so no minimum lies above its maximum.
        connect(minimum[slot], &QSpinBox::valueChanged, maximum[slot], &QSpinBox::setMinimum);
        connect(maximum[slot], &QSpinBox::valueChanged, minimum[slot], &QSpinBox::setMaximum);
    }
    maxChange = new QSpinBox(this);
    maxChange->setRange(1, ServoLimits::LargestChange);
    m_changeLabel = new QLabel(this);
    m_changeLabel->setBuddy(maxChange);
    grid->addWidget(m_changeLabel, ServoCount + 1, 0, 1, 2);
    grid->addWidget(maxChange, ServoCount + 1, 2);

    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);
    retranslate();
    setLimits({});
}

void ServoGuardDialog::retranslate()
{
    setWindowTitle(tr("Ustawienia serw"));
    m_least->setText(tr("Najmniej"));
    m_most->setText(tr("Najwięcej"));
    // The letter is counted on from A: k = 0 gives "Serwo A", k = 2 "Serwo C".
    for (int k = 0; k < ServoCount; ++k)
        m_servoNames[static_cast<std::size_t>(k)]->setText(tr("Serwo %1").arg(QChar(u'A' + k)));
    m_changeLabel->setText(tr("Największa zmiana na takt"));
    buttons->button(QDialogButtonBox::Ok)->setText(tr("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(tr("Anuluj"));
}

void ServoGuardDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        // Named at once, and again from the event loop. The queued call has the dialog as its
        // context, so it is dropped if the dialog is destroyed first.
        retranslate();
        // The button box names its standard buttons again after this, as Qt
        // does: ours are named once it has.
        QMetaObject::invokeMethod(
            this, [this] { retranslate(); }, Qt::QueuedConnection);
    }
    QDialog::changeEvent(event);
}

// Minimum is set before maximum, and the boxes' connections act in between. Going from 10–50 to
// 60–90, where HighestPosition allows it, the minimum's 60 lifts the maximum box from 50 to 60,
// and then 90 is set. Without widening, the minimum box would stop at 50. Should the limits given
// cross, the minimum wins: 80 and 30 end as 80 and 80.
void ServoGuardDialog::setLimits(const ServoLimits& limits)
{
    for (std::size_t k = 0; k < ServoCount; ++k) {
        // Widen first, so that neither bound refuses the other's new value.
        minimum[k]->setRange(0, ServoLimits::HighestPosition);
        maximum[k]->setRange(0, ServoLimits::HighestPosition);
        minimum[k]->setValue(limits.minimum[k]);
        maximum[k]->setValue(limits.maximum[k]);
        // The connections alone do not suffice here: a box set to the value it already shows emits
        // no valueChanged, and the widened range would stay. Setting the same limits twice is such
        // a case.
        minimum[k]->setMaximum(maximum[k]->value());
        maximum[k]->setMinimum(minimum[k]->value());
    }
    // The box holds the value within 1 to LargestChange, so a 0 would be shown, and read back by
    // limits(), as 1.
    maxChange->setValue(limits.maxChange);
}

ServoLimits ServoGuardDialog::limits() const
{
    ServoLimits limits;
    for (std::size_t k = 0; k < ServoCount; ++k) {
        limits.minimum[k] = minimum[k]->value();
        limits.maximum[k] = maximum[k]->value();
    }
    limits.maxChange = maxChange->value();
    return limits;
}
