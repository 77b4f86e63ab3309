// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/shared/QtTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace QtTranslation {

QTranslator* installPolish(QCoreApplication& app)
{
    // One file mapped into memory: a fraction of a millisecond at start.
    auto* translator = new QTranslator(&app);
    if (!translator->load(QLatin1String(PolishFile), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return nullptr;
    }
    QCoreApplication::installTranslator(translator);
    return translator;
}

} // namespace QtTranslation
