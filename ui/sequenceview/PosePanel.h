// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/StepTable.h"

#include <QString>
#include <QWidget>

#include <array>
#include <functional>

class QLabel;
class QSlider;
class QSpinBox;

// The focused step as the sequence view shows it beside the list: its
// eight positions (0..511) and its time (1..255), each as a slider with a
// spin box that sets it exactly. It only shows the values and reports what
// the user changes; the view makes the edit. The edits of one slider drag
// are one drag, and so are the edits of one control that follow each other
// with nothing else between (keys held on a slider, the arrows of a spin
// box), as a nudge key held on the same cells is.
class PosePanel : public QWidget {
    Q_OBJECT

public:
    // field: a channel 0..7, or TimeField; drag: which drag the edit
    // belongs to (the same for all edits of one).
    using Edit = std::function<void(int field, int value, int drag)>;
    // A drag on a slider begins or ends (so that the robot can follow it).
    using DragState = std::function<void(bool dragging)>;

    PosePanel(Edit edit, DragState dragState, QWidget* parent = nullptr);

    // The step whose values it shows; values beyond a control's range (a
    // file may bring them) are shown at its end.
    void showStep(const TStep& step);

    // The channels' names from the robot's profile (empty: the letter
    // alone), on the labels and in the tooltips.
    void setChannelNames(const std::array<QString, ServoCount>& names);

    // A later edit is another undo step, whatever control it is made on.
    void endDrag() { m_lastField = -1; }

    std::array<QSlider*, ServoCount + 1> sliders {}; // A..H, then the time
    std::array<QSpinBox*, ServoCount + 1> spinBoxes {};
    std::array<QLabel*, ServoCount + 1> labels {};

private:
    void edited(int field, int value);

    Edit m_edit;
    DragState m_dragState;
    bool m_showing = false; // the values are being set by the program
    int m_drags = 0;
    int m_lastField = -1; // the control of the edit before, while it can go on
};
