// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <sys/types.h>

// A display of its own for tests of how windows stack and are framed: a
// virtual X server (Xvfb), with a small window manager (openbox) or with
// none, as under a manager that draws no frames. Where a tool is missing,
// ready() is false and reason() says why.
class VirtualDisplay {
public:
    enum class Manager { Openbox, None };
    explicit VirtualDisplay(Manager manager = Manager::Openbox);
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    bool ready() const { return m_reason.isEmpty(); }
    QString reason() const { return m_reason; }
    QString name() const { return m_name; } // ":57"

private:
    bool startServer();
    bool startWindowManager();

    pid_t m_server = -1;
    pid_t m_windowManager = -1;
    QString m_name;
    QString m_reason;
};
