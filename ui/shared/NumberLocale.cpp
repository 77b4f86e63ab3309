// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/shared/NumberLocale.h"

#include <QCoreApplication>
#include <QString>

namespace NumberLocale {

QLocale current()
{
    // The locale's name is a text like any other: the English translation
    // gives "en_US". Kept while the name stays, as a list asks for every cell.
    const QString name = QCoreApplication::translate("NumberLocale", "pl_PL", "the locale numbers are written in");
    static thread_local QString shownName;
    static thread_local QLocale shown;
    if (name != shownName) {
        shownName = name;
        shown = QLocale(name);
    }
    return shown;
}

} // namespace NumberLocale
