// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/recovery/RecoveryOffer.h"

#include "editor/RecoveryStore.h"
#include "model/ShowableText.h"
#include "ui/recovery/LeftoverListDialog.h"
#include "ui/shared/ErrorBoundary.h"
#include "ui/shared/WindowFrames.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QMessageBox>
#include <QPushButton>

namespace RecoveryOffer {

// Offers unsaved leftovers and acts on the answer. ask() fetches them from the store and does
// nothing when there are none; a single one is put into question()'s text in a message box, and
// several are handed to LeftoverListDialog.
QString question(const QString& programName, const QDateTime& written)
{
    return QCoreApplication::translate("RecoveryOffer", "Odzyskać niezapisaną sekwencję „%1” z %2?")
        .arg(showableText(programName.trimmed()), written.toString(QStringLiteral("dd.MM.yyyy, HH:mm")));
}

void ask(RecoveryStore& store, QWidget* parent)
{
    // One more than are listed: whether older ones wait too.
    std::vector<std::unique_ptr<RecoveryStore::Leftover>> leftovers
        = store.findLeftovers(RecoveryStore::MaxOffered + 1);
    if (leftovers.empty())
        return;
    if (leftovers.size() > 1) {
        // Finding MaxOffered + 1 of them shows that at least one more waits. That surplus last
        // entry is dropped, so the list shows exactly MaxOffered.
        const bool more = leftovers.size() > RecoveryStore::MaxOffered;
        if (more)
            leftovers.pop_back();
        // The dialog takes over the leftovers, so the vector is not used after this.
        LeftoverListDialog list(store, std::move(leftovers), more, parent);
        list.exec();
        return;
    }
    const RecoveryStore::Leftover& leftover = *leftovers.front();
    QMessageBox box(QMessageBox::Question, QStringLiteral("Kinetar"),
        question(leftover.programName(), leftover.written()), QMessageBox::NoButton, parent, WindowFrames::MessageBox);
    box.setTextFormat(Qt::PlainText); // a file's name is never markup
    QPushButton* recover
        = box.addButton(QCoreApplication::translate("RecoveryOffer", "Odzyskaj"), QMessageBox::AcceptRole);
    QPushButton* discard
        = box.addButton(QCoreApplication::translate("RecoveryOffer", "Odrzuć"), QMessageBox::DestructiveRole);
    box.setDefaultButton(recover);
    box.exec();
    // A box ended without either button matches neither branch, and the leftover is left as it
    // was.
    if (box.clickedButton() == recover)
        ErrorBoundary::guard([&] { store.recover(*leftovers.front()); }); // unreadable: kept
    else if (box.clickedButton() == discard)
        leftovers.front()->discard();
    // Otherwise the program is ending: it waits for the next start.
}

} // namespace RecoveryOffer
