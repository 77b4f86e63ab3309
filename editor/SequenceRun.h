// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "playback/Trajectory.h"

#include <QObject>

class SequenceDocument;

// The run of the sequence, one for the program: the ticks "START" plays,
// the pose of each, the moves into the steps and the failures
// (playback/Trajectory.h). It follows the document's one notification and
// is worked out once after each change, by whichever reader asks first;
// the sequence view's curves and list, the rehearsal and the export all
// read this one run, never a copy.
//
// A full table at step time 255 plays 2.6 million ticks, but the run keeps
// only its moves and steps over the long middles of moves, so working it out
// anew takes some 35,000 engine ticks and an edit reruns only the moves
// around it: short enough for the window's thread (bench_sequence_run).
class SequenceRun : public QObject {
    Q_OBJECT

public:
    explicit SequenceRun(const SequenceDocument& document, QObject* parent = nullptr);
    SequenceRun(const SequenceRun&) = delete;
    SequenceRun& operator=(const SequenceRun&) = delete;

    // The run, brought up to date by its queries. Its readers only read:
    // what changes it is the document.
    Trajectory& trajectory() { return m_trajectory; }

signals:
    // The steps changed: the run is worked out again when next read.
    void stale();

private:
    Trajectory m_trajectory;
};
