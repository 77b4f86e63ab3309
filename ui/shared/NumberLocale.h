// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLocale>

// The locale the windows write numbers in: the language's own, "18,00 s" in
// Polish and "18.00 s" in English. It comes from the translation in use, so
// it follows a change of language as the texts do.
namespace NumberLocale {

QLocale current();

} // namespace NumberLocale
