// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/RecoveryStore.h"

#include <QDialog>

#include <memory>
#include <vector>

class QLabel;
class QPushButton;
class QTreeWidget;

// Several sequences that programs which no longer run left unsaved, in one
// window: each with its name and the time of its last write, newest first.
// "Odzyskaj" brings the chosen one back as unsaved work and closes the
// window; "Odrzuć zaznaczone" removes the chosen ones and leaves the rest
// listed; "Zamknij" (or Escape) leaves them all for another start.
class LeftoverListDialog : public QDialog {
    Q_OBJECT

public:
    // more: older leftovers than those listed wait too.
    LeftoverListDialog(RecoveryStore& store, std::vector<std::unique_ptr<RecoveryStore::Leftover>> leftovers, bool more,
        QWidget* parent = nullptr);
    ~LeftoverListDialog() override;

    // Pressed by the user (public for the tests, as the user presses them).
    QPushButton* recoverButton() const { return m_recover; }
    QPushButton* discardButton() const { return m_discard; }
    QTreeWidget* list() const { return m_list; }

private:
    void recoverChosen();
    void discardChosen();
    void followChoice();

    RecoveryStore& m_store;
    std::vector<std::unique_ptr<RecoveryStore::Leftover>> m_leftovers; // row by row
    QTreeWidget* m_list = nullptr;
    QPushButton* m_recover = nullptr;
    QPushButton* m_discard = nullptr;
};
