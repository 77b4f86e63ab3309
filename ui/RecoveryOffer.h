// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QDateTime;
class QWidget;
class RecoveryStore;

// At start: the sequences that programs which no longer run left unsaved
// are offered one by one, newest first: "Odzyskaj" brings one back as
// unsaved work under its old name and ends the questions (any others wait
// for another start); "Odrzuć" removes it and goes on to the next. The box
// has no third way out; should the event loop end under it (a termination
// signal), all of them stay for the next start.
namespace RecoveryOffer {

void ask(RecoveryStore& store, QWidget* parent);

// "Odzyskać niezapisaną sekwencję „taniec.seq” z 14.03.2026, 15:42?"
QString question(const QString& programName, const QDateTime& written);

} // namespace RecoveryOffer
