// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QTimer>

// Answers the next message box that comes up while alive, as a user
// would: presses the button with the given text, or closes the box when the
// text is empty. Remembers what the box said.
class BoxAnswer {
public:
    explicit BoxAnswer(QString button);
    BoxAnswer(const BoxAnswer&) = delete;
    BoxAnswer& operator=(const BoxAnswer&) = delete;

    bool asked() const { return m_asked; }
    QString caption() const { return m_caption; }
    QString text() const { return m_text; }
    QStringList buttons() const { return m_buttons; } // left to right

private:
    void answer();

    QString m_button;
    QTimer m_watch;
    bool m_asked = false;
    QString m_caption;
    QString m_text;
    QStringList m_buttons;
};
