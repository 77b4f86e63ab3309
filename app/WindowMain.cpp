// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/WindowMain.h"

#include "app/CommandLine.h"
#include "app/DisplayFailureGuard.h"
#include "app/TerminationSignals.h"
#include "editor/Config.h"
#include "editor/ProgramCore.h"
#include "editor/RecoveryStore.h"
#include "model/ErrorSink.h"
#include "model/RunError.h"
#include "model/SettingsFiles.h"
#include "ui/ProgramWindows.h"
#include "ui/recovery/RecoveryOffer.h"
#include "ui/shared/AppIcon.h"
#include "ui/shared/ErrorBoundary.h"
#include "ui/shared/ExtensionIconStyle.h"
#include "ui/shared/FontWarmUp.h"
#include "ui/shared/LanguageChoice.h"
#include "ui/shared/QtServicesWarmUp.h"

#include <QApplication>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <exception>
#include <future>
#include <optional>
#include <unistd.h>

namespace WindowMain {

int run(int argc, char* argv[], const std::function<void(QWidget& mainWindow)>& beforeShow)
{
    // --help, --version and a wrong command line are answered without a
    // display; an option we do not know may still be one of Qt's own, which
    // the application object takes away first.
    const QStringList arguments = CommandLine::argumentsOf(argc, argv);
    if (const CommandLine early(arguments);
        early.exitCode() && (early.exitCode() == 0 || !CommandLine::mayHoldQtOptions(arguments)))
        return early.answer(stdout, stderr);
    // Qt reads (and takes away) its own options only before "--"; what
    // follows is ours as it stands.
    int qtArgc = CommandLine::qtArgumentCount(argc, argv);
    const QStringList afterQtOptions = arguments.mid(qtArgc);
    // No display: one line that says how to get one, and status 1.
    std::optional<DisplayFailureGuard> displayFailure(std::in_place);
    // Meanwhile, beside the fonts: the settings files carried into the
    // program's private folder, file work that needs no display.
    std::packaged_task<SettingsFiles::Prepared()> prepareSettings(
        [] { return SettingsFiles::prepare(Config::configFolder(), SettingsFiles::programFiles()); });
    std::future<SettingsFiles::Prepared> settingsPrepared = prepareSettings.get_future();
    FontWarmUp fonts([&prepareSettings] { prepareSettings(); }); // the main window's texts need it at once
    QApplication app(qtArgc, argv);
    fonts.applicationMade();
    // However the program leaves, the font database is done with before the application object goes.
    const auto fontsDone = qScopeGuard([&fonts] { fonts.wait(); });
    displayFailure.reset();
    const CommandLine commandLine(CommandLine::argumentsOf(qtArgc, argv) + afterQtOptions);
    if (commandLine.exitCode())
        return commandLine.answer(stdout, stderr);
    const QtServicesWarmUp services;

    QApplication::setApplicationName(QStringLiteral("Kinetar"));
    LanguageChoice languages(app);
    ExtensionIconStyle::install();
    QApplication::setWindowIcon(AppIcon::icon());
    ErrorBoundary::installErrorBox();
    // Ties the windows to the installed menu entry and its icon (Wayland's app id).
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.kinetar.Kinetar"));

    // Every settings file that QSettings reads or writes here, read and
    // written under the rules for the program's own files. Before anything
    // reads a setting.
    SettingsFiles settings(settingsPrepared.get());
    Config::instance().takeOverOldSettings(Config::configFolder());
    // Polish unless the user chose English (Qt's own texts follow), before any window is made.
    languages.choose(LanguageChoice::fromCode(Config::instance().get(Config::LanguageCode)).value_or(Language::Polish));
    // Made before the windows, as detection already holds a port.
    TerminationSignals termination;
    // Only the main window shows; the others never end the program when they close.
    ProgramCore core;
    // The robot profile the command line names, for this run; else the one
    // kept. One named here that cannot be used ends the start: the user
    // asked for it. One kept that went bad leaves the default in use.
    if (const std::optional<QString>& named = commandLine.profileFile()) {
        try {
            core.useProfileFile(QFileInfo(*named).absoluteFilePath());
        } catch (const RunError& refusal) {
            std::fprintf(stderr, "kinetar: %s\n", refusal.what());
            return 1;
        }
    } else if (const QString kept = Config::instance().get(Config::ProfileFile); !kept.isEmpty()) {
        try {
            core.useProfileFile(kept);
        } catch (const RunError& refusal) {
            std::fprintf(stderr, "kinetar: %s\n", refusal.what());
        }
    }
    // The unsaved sequence kept on disk; removed when the program ends normally.
    RecoveryStore recovery(core.editor, RecoveryStore::defaultDirectory());
    recovery.followMusic(core.music);
    fonts.wait();
    ProgramWindows windows(core);
    windows.Form1.offerLanguages(languages.language(), [&languages](Language language) {
        languages.choose(language);
        Config::instance().set(Config::LanguageCode, LanguageChoice::code(language));
    });
    // Asked to end by the system: no one may be there to answer a question.
    // The main window's close work is done first (the port and its lock go),
    // then the unsaved sequence is written for the next start, and out,
    // without closing the windows (which would ask); open boxes end with the
    // event loop. A copy that its folder's filesystem does not take within
    // its patience (frozen, a dead network home) is given up: the program
    // ends there, as its writer may never come back. Signals that follow
    // wait for the copy.
    QObject::connect(&termination, &TerminationSignals::arrived, &app, [&core, &recovery, &termination] {
        // A failure to let go of the port must not cost the copy, nor wait
        // in an error box that no one may be there to close.
        try {
            core.closeAtOnce();
        } catch (const std::exception& error) {
            std::fprintf(stderr, "kinetar: %s\n", error.what());
        }
        if (!recovery.keepForNextStart()) {
            std::fflush(stdout);
            std::fflush(stderr);
            ::_exit(0);
        }
        termination.release();
        QCoreApplication::exit(0);
    });
    if (beforeShow)
        beforeShow(windows.Form1);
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

} // namespace WindowMain
