// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/RobotProfile.h"
#include "model/StepTable.h"

#include <QElapsedTimer>
#include <QWidget>

#include <functional>

// The pose as a picture of the robot (PoseFigure) beside the pose panel.
// What pose it shows is the view's to say: it asks its source when it
// draws. follow() tells it that the pose may have changed; it draws again
// at most once a frame of the screen however often it is told, so a
// playback's ticks or a scrub's motions cost the window's thread a few
// lines each.
class PosePicture : public QWidget {
    Q_OBJECT

public:
    using PoseSource = std::function<ServoPositions()>;

    explicit PosePicture(QWidget* parent = nullptr);

    void setSource(PoseSource source);
    void setProfile(const RobotProfile& profile);
    const RobotProfile& profile() const { return m_profile; }
    // The pose it shows now (its source's).
    ServoPositions pose() const;
    void follow();

    // How often it has drawn itself (tests and benchmarks).
    int paints() const { return m_paints; }

    static constexpr int FrameMs = 16;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    PoseSource m_source;
    RobotProfile m_profile;
    QElapsedTimer m_sincePaint;
    bool m_pending = false;
    int m_paints = 0;
};
