// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/RecoveryOffer.h"

#include "editor/RecoveryStore.h"
#include "ui/ErrorBoundary.h"
#include "ui/WindowFrames.h"

#include <QDateTime>
#include <QMessageBox>
#include <QPushButton>

namespace RecoveryOffer {

// The two-argument arg() fills both places in one pass, so a name that happens to contain "%2" is
// shown as it is and does not take the date.
QString question(const QString& programName, const QDateTime& written)
{
    return QStringLiteral("Odzyskać niezapisaną sekwencję „%1” z %2?")
        .arg(programName.trimmed(), written.toString(QStringLiteral("dd.MM.yyyy, HH:mm")));
}

void ask(RecoveryStore& store, QWidget* parent)
{
    // The leftovers are looked up once, before the first box; recovering one returns from the
    // loop, so those not yet asked about are left untouched.
    for (const auto& leftover : store.findLeftovers()) {
        QMessageBox box(QMessageBox::Question, QStringLiteral("Kinetar"),
            question(leftover->programName(), leftover->written()), QMessageBox::NoButton, parent,
            WindowFrames::MessageBox);
        box.setTextFormat(Qt::PlainText); // a file's name is never markup
        QPushButton* recover = box.addButton(QStringLiteral("Odzyskaj"), QMessageBox::AcceptRole);
        QPushButton* discard = box.addButton(QStringLiteral("Odrzuć"), QMessageBox::DestructiveRole);
        box.setDefaultButton(recover);
        box.exec();
        if (box.clickedButton() == recover) {
            // Set after recover() has returned: if that throws, the flag stays false and the loop
            // goes on instead of ending as though the work were back.
            bool recovered = false;
            ErrorBoundary::guard([&] {
                store.recover(*leftover);
                recovered = true;
            });
            if (recovered)
                return;
            continue; // unreadable: kept, and the next one offered
        }
        // A box ended without a button is neither answer, and must not reach discard() below.
        if (box.clickedButton() != discard)
            return; // the program is ending: all of them wait for the next start
        leftover->discard();
    }
}

} // namespace RecoveryOffer
