// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

class ExportImportDialog;

// Answers the next export or import dialog that comes up while alive, as a user would: picks the filter when one is
// given, types the name into the name box and presses Enter; with an empty name it cancels with Escape. Remembers what
// the dialog showed.
class FileDialogAnswer {
public:
    explicit FileDialogAnswer(QString name, QString filter = {});
    FileDialogAnswer(const FileDialogAnswer&) = delete;
    FileDialogAnswer& operator=(const FileDialogAnswer&) = delete;

    // Called once with the dialog when it has come up, before the answer.
    void lookWhenShown(std::function<void(ExportImportDialog&)> look) { m_look = std::move(look); }

    bool asked() const { return m_asked; }
    QString title() const { return m_title; }
    QStringList filters() const { return m_filters; }
    QString filterShown() const { return m_filterShown; } // selected when it came up
    QString nameShown() const { return m_nameShown; } // in the name box when it came up

private:
    void answer();
    void chooseFilter(ExportImportDialog* dialog);

    QString m_name;
    QString m_filter;
    std::function<void(ExportImportDialog&)> m_look;
    QTimer m_watch;
    bool m_seen = false;
    bool m_asked = false;
    QString m_title;
    QStringList m_filters;
    QString m_filterShown;
    QString m_nameShown;
};
