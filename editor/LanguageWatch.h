// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

// Tells when the program's language changes: a translator installed or
// removed sends the application a LanguageChange, which the core, having no
// widgets to receive it, watches for here to make the texts it shows again.
class LanguageWatch : public QObject {
    Q_OBJECT

public:
    explicit LanguageWatch(QObject* parent = nullptr);
    ~LanguageWatch() override;

signals:
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
