// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/SequenceRun.h"

#include "editor/SequenceDocument.h"

SequenceRun::SequenceRun(const SequenceDocument& document, QObject* parent)
    : QObject(parent)
    , m_trajectory(document.table())
{
    // Only what changed is noted here, row by row; the first reader after
    // the change reruns the moves around it.
    connect(&document, &SequenceDocument::changed, this, [this](const SequenceChange& change) {
        if (!change.changesSteps())
            return;
        change.passRowsTo(m_trajectory);
        emit stale();
    });
}
