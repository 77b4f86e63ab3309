// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/shared/BuiltOnFirstUse.h"

// A control of a window that builds its controls on first use, read like
// the control's pointer: whoever reaches it through this (the window's own
// handlers, another window, a test) finds the window built and the control
// there. The window's build sets it.
template <typename Control> class BuiltControl {
public:
    explicit BuiltControl(BuiltOnFirstUse& window)
        : m_window(window)
    {
    }
    BuiltControl(const BuiltControl&) = delete;
    BuiltControl& operator=(const BuiltControl&) = delete;

    BuiltControl& operator=(Control* control)
    {
        m_control = control;
        return *this;
    }

    Control* get() const
    {
        m_window.buildControls();
        return m_control;
    }
    operator Control*() const { return get(); }
    Control* operator->() const { return get(); }

private:
    BuiltOnFirstUse& m_window;
    Control* m_control = nullptr;
};
