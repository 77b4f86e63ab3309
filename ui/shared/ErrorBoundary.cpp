// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/shared/ErrorBoundary.h"

#include "ui/shared/WindowFrames.h"

#include <QApplication>
#include <QMessageBox>

namespace ErrorBoundary {

void showErrorBox(const QString& text)
{
    // exec() runs a nested event loop, so timers and the serial poll go on
    // while the box is up.
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Kinetar"), text + QLatin1Char('.'), QMessageBox::Ok,
        QApplication::activeWindow(), WindowFrames::MessageBox);
    box.setTextFormat(Qt::PlainText); // a file name or a file's value is never markup
    box.exec();
}

void installErrorBox()
{
    ErrorSink::setSink(showErrorBox);
}

} // namespace ErrorBoundary
