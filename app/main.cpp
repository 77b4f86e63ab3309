// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CommandLine.h"
#include "app/DisplayFailureGuard.h"
#include "app/TerminationSignals.h"
#include "editor/ErrorSink.h"
#include "editor/ProgramCore.h"
#include "editor/RecoveryStore.h"
#include "model/NativeName.h"
#include "ui/AppIcon.h"
#include "ui/ErrorBoundary.h"
#include "ui/ExtensionIconStyle.h"
#include "ui/FontConfigWarmUp.h"
#include "ui/ProgramWindows.h"
#include "ui/QtTranslation.h"
#include "ui/RecoveryOffer.h"

#include <QApplication>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <optional>

namespace {

// The arguments with every byte of a file name kept.
QStringList argumentsOf(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(NativeName::decode(QByteArray(argv[i])));
    return arguments;
}

// Qt's own options have one dash ("-platform offscreen", "-style fusion").
bool mayHoldQtOptions(const QStringList& arguments)
{
    for (const QString& argument : arguments.mid(1)) {
        if (argument.size() > 2 && argument.startsWith(QLatin1Char('-')) && argument.at(1) != QLatin1Char('-'))
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char* argv[])
{
    // --help, --version and a wrong command line are answered without a
    // display; an option we do not know may still be one of Qt's own, which
    // the application object takes away first.
    const QStringList arguments = argumentsOf(argc, argv);
    if (const CommandLine early(arguments); early.exitCode() && (early.exitCode() == 0 || !mayHoldQtOptions(arguments)))
        return early.answer(stdout, stderr);
    // No display: one line that says how to get one, and status 1.
    std::optional<DisplayFailureGuard> displayFailure(std::in_place);
    FontConfigWarmUp fonts; // meanwhile: the main window's texts need it at once
    QApplication app(argc, argv);
    fonts.wait();
    displayFailure.reset();
    const CommandLine commandLine(argumentsOf(argc, argv));
    if (commandLine.exitCode())
        return commandLine.answer(stdout, stderr);

    QApplication::setApplicationName(QStringLiteral("Kinetar"));
    QtTranslation::installPolish(app);
    ExtensionIconStyle::install();
    QApplication::setWindowIcon(AppIcon::icon());
    ErrorBoundary::installErrorBox();
    // Ties the windows to the installed menu entry and its icon (Wayland's app id).
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.kinetar.Kinetar"));

    // Made before the windows, as detection already holds a port.
    TerminationSignals termination;
    // Only the main window shows; the others never end the program when they close.
    ProgramCore core;
    // The unsaved sequence kept on disk; removed when the program ends normally.
    RecoveryStore recovery(core.editor, RecoveryStore::defaultDirectory());
    ProgramWindows windows(core);
    // Asked to end by the system: no one may be there to answer a question.
    // The unsaved sequence is written for the next start, the main window's
    // close work is done (the port and its lock go) and out, without closing
    // the windows (which would ask); open boxes end with the event loop.
    QObject::connect(&termination, &TerminationSignals::arrived, &app, [&core, &recovery] {
        recovery.keepForNextStart();
        core.FormClose();
        QCoreApplication::exit(0);
    });
    windows.Form1.show();
    QTimer::singleShot(0, &app, [&core, &recovery, &windows, file = commandLine.sequenceFile()] {
        // "kinetar taniec.seq": loaded as "Otwórz" loads it, once the window
        // is up, so that a file that cannot be loaded shows its error box over it.
        if (file)
            ErrorSink::guard([&] { core.editor.LoadFile(*file); });
        // Then what an earlier program left unsaved, which may replace it:
        // the file is on disk either way.
        RecoveryOffer::ask(recovery, &windows.Form1);
    });
    // For checks of an installed copy: KINETAR_EXIT_WHEN_SHOWN ends the program
    // (exit code 0) as soon as the main window is on screen.
    if (qEnvironmentVariableIsSet("KINETAR_EXIT_WHEN_SHOWN")) {
        auto* poll = new QTimer(&app);
        QObject::connect(poll, &QTimer::timeout, [&windows] {
            if (windows.Form1.windowHandle()->isExposed())
                QApplication::quit();
        });
        poll->start(10);
    }
    return QApplication::exec();
}
