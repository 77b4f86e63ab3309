#include "ui/ErrorBoundary.h"

#include <QApplication>
#include <QMessageBox>

namespace ErrorBoundary {

void showErrorBox(const QString& text)
{
    // exec() runs a nested event loop, so timers and the serial poll go on
    // while the box is up.
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Kinetar"), text + QLatin1Char('.'), QMessageBox::Ok,
        QApplication::activeWindow());
    box.exec();
}

void installErrorBox()
{
    ErrorSink::setSink(showErrorBox);
}

} // namespace ErrorBoundary
