// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QDateTime;
class QWidget;
class RecoveryStore;

// At start: a sequence that a program which no longer runs left unsaved is
// offered in a question box: "Odzyskaj" brings it back as unsaved work under
// its old name; "Odrzuć" removes it. Several come in one window instead
// (LeftoverListDialog), the newest RecoveryStore::MaxOffered of them. The
// box has no third way out; should the event loop end under it (a
// termination signal), it stays for the next start.
namespace RecoveryOffer {

void ask(RecoveryStore& store, QWidget* parent);

// "Odzyskać niezapisaną sekwencję „taniec.seq” z 14.03.2026, 15:42?"
QString question(const QString& programName, const QDateTime& written);

} // namespace RecoveryOffer
