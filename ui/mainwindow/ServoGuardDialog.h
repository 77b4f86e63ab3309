// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/ServoGuard.h"

#include <QDialog>

#include <array>

class QDialogButtonBox;
class QLabel;
class QSpinBox;

// "Ustawienia serw": the limits a rehearsal keeps each servo within and the
// largest change per tick. A minimum never rises above its maximum.
class ServoGuardDialog : public QDialog {
    Q_OBJECT

public:
    explicit ServoGuardDialog(QWidget* parent = nullptr);

    void setLimits(const ServoLimits& limits);
    ServoLimits limits() const;

    std::array<QSpinBox*, ServoCount> minimum {};
    std::array<QSpinBox*, ServoCount> maximum {};
    QSpinBox* maxChange = nullptr;
    QDialogButtonBox* buttons = nullptr;

    static inline const QString Caption = QStringLiteral("Ustawienia serw"); // in Polish

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    QLabel* m_least = nullptr;
    QLabel* m_most = nullptr;
    std::array<QLabel*, ServoCount> m_servoNames {};
    QLabel* m_changeLabel = nullptr;
};
