// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/ProfileInUse.h"

// Compares before overwriting; a new path alone is stored without a signal.
void ProfileInUse::set(const RobotProfile& profile, const QString& path)
{
    const bool differs = profile != m_profile;
    m_profile = profile;
    m_path = path;
    if (differs)
        emit changed();
}
