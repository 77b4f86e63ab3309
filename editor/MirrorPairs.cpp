// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/MirrorPairs.h"

#include <algorithm>

namespace {

bool namesSide(const QString& groupName, const QString& polish, const QString& english)
{
    const QString name = groupName.trimmed();
    return name.startsWith(polish, Qt::CaseInsensitive) || name.startsWith(english, Qt::CaseInsensitive);
}

// 1 when a group of that side holds `a` and not `b`, -1 when it holds `b`
// and not `a`, 0 when no group of that side tells them apart.
int sideSays(const RobotProfile& profile, const QString& polish, const QString& english, int a, int b)
{
    for (const ChannelGroup& group : profile.groups) {
        if (!namesSide(group.name, polish, english))
            continue;
        const bool holdsA = (group.channels >> a) & 1u;
        const bool holdsB = (group.channels >> b) & 1u;
        if (holdsA != holdsB)
            return holdsA ? 1 : -1;
    }
    return 0;
}

} // namespace

MirrorPairs::MirrorPairs(const RobotProfile& profile)
    : m_profile(profile)
{
    for (int a = 0; a < ServoCount; ++a) {
        const int b = profile.channels[static_cast<std::size_t>(a)].mirror;
        // A profile in use is mutual (RobotProfile::fault); each pair once.
        if (b <= a || b >= ServoCount || profile.channels[static_cast<std::size_t>(b)].mirror != a)
            continue;
        int left = sideSays(profile, QStringLiteral("lew"), QStringLiteral("left"), a, b);
        if (left == 0)
            left = -sideSays(profile, QStringLiteral("praw"), QStringLiteral("right"), a, b);
        m_pairs.emplace_back(left < 0 ? b : a, left < 0 ? a : b);
    }
    std::sort(m_pairs.begin(), m_pairs.end());
}

int MirrorPairs::carry(int from, int to, std::int64_t value) const
{
    const ChannelProfile& source = m_profile.channels[static_cast<std::size_t>(from)];
    const ChannelProfile& target = m_profile.channels[static_cast<std::size_t>(to)];
    if (source.reversed != target.reversed)
        value = std::int64_t { target.centre } - (value - source.centre);
    return static_cast<int>(std::clamp<std::int64_t>(value, target.minimum, target.maximum));
}
