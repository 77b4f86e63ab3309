// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A window that exists from the program's start but is seldom opened builds
// its controls when they are first needed: when it is first shown, or when
// one of its controls is first reached (through a BuiltControl). Until then
// it is only its frame: caption, flags, font, size and place. The program
// starts sooner and lighter, and nothing of the window looks different.
class BuiltOnFirstUse {
public:
    // Builds the controls unless they are built already.
    void buildControls()
    {
        if (m_built)
            return;
        m_built = true; // the build itself reaches its controls
        build();
    }
    bool controlsBuilt() const { return m_built; }

protected:
    BuiltOnFirstUse() = default;
    ~BuiltOnFirstUse() = default;
    BuiltOnFirstUse(const BuiltOnFirstUse&) = delete;
    BuiltOnFirstUse& operator=(const BuiltOnFirstUse&) = delete;

    // Creates, places and connects the controls; runs once.
    virtual void build() = 0;

private:
    bool m_built = false;
};
