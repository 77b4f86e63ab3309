// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/LanguageWatch.h"

#include <QCoreApplication>
#include <QEvent>

LanguageWatch::LanguageWatch(QObject* parent)
    : QObject(parent)
{
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installEventFilter(this);
}

LanguageWatch::~LanguageWatch()
{
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

// A filter on the application sees every object's events: only the one the
// application itself gets for a new translator counts, once.
bool LanguageWatch::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::LanguageChange && watched == QCoreApplication::instance())
        emit changed();
    return false;
}
