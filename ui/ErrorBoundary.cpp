#include "ui/ErrorBoundary.h"

#include <QApplication>
#include <QMessageBox>

namespace ErrorBoundary {
namespace {

void showBox(const QString& text)
{
    // exec() runs a nested event loop, so timers and the serial poll go on
    // while the box is up.
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Kinetar"), text + QLatin1Char('.'), QMessageBox::Ok,
        QApplication::activeWindow());
    box.exec();
}

Reporter& current()
{
    static Reporter reporter;
    return reporter;
}

} // namespace

void setReporter(Reporter reporter)
{
    current() = std::move(reporter);
}

void report(const QString& text)
{
    if (current())
        current()(text);
    else
        showBox(text);
}

} // namespace ErrorBoundary
