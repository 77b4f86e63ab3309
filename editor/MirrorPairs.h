// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/RobotProfile.h"
#include "model/StepTable.h"

#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

// The robot's mirror pairs as the side commands use them: each pair once,
// its left channel first.
//
// Which side is left: a group of the profile whose name begins with "lew"
// or "left" (any case: "lewa strona", "Lewe nogi") that holds exactly one
// channel of a pair names it left; failing that, one beginning with "praw"
// or "right" that holds exactly one names the other; otherwise the pair's
// first channel in A..H order is left.
//
// A value moving from one channel to its partner keeps what it means on the
// robot: where neither or both turn the other way round (reversed), it goes
// as it stands; where exactly one does, it is reflected around the two
// centres (to = centreTo - (value - centreFrom)), so that an arm raised by 20
// raises its partner by 20. The result is kept within the partner's end
// stops.
class MirrorPairs {
public:
    explicit MirrorPairs(const RobotProfile& profile);

    // (left, right) in the order of their left channels.
    const std::vector<std::pair<int, int>>& pairs() const { return m_pairs; }
    bool isEmpty() const { return m_pairs.empty(); }

    // `value` of channel `from` as its partner `to` takes it.
    int carry(int from, int to, std::int64_t value) const;

    // Why the side commands are disabled without pairs.
    static constexpr const char* NoPairsSource
        = QT_TRANSLATE_NOOP("MirrorPairs", "Profil robota nie ma par lustrzanych (mirror): brak stron do odbicia");
    static inline const QString NoPairsMessage = QString::fromUtf8(NoPairsSource);

private:
    const RobotProfile& m_profile;
    std::vector<std::pair<int, int>> m_pairs;
};
