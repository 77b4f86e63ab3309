// SPDX-License-Identifier: GPL-3.0-or-later
// Renders one of the program's windows offscreen into a PNG, for the README
// and for looking at a window without a display:
//   QT_QPA_PLATFORM=offscreen kinetar_screenshot [--english] docs/main-window.png
//       [main|open|save|playback|about|view|servos|port|profile] [sequence.seq]   (loaded first, as "Otwórz" loads it)
#include "editor/ProgramCore.h"
#include "ui/ProgramWindows.h"
#include "ui/mainwindow/OtherPortDialog.h"
#include "ui/mainwindow/ServoGuardDialog.h"
#include "ui/profile/ProfileDialog.h"
#include "ui/shared/AppIcon.h"
#include "ui/shared/LanguageChoice.h"

#include <QApplication>
#include <QPixmap>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

int main(int argc, char* argv[])
{
    // The picture shows the program without a robot; never touch a real port.
    setenv("KINETAR_COM1", "/nonexistent", 1);
    setenv("KINETAR_COM2", "/nonexistent", 1);
    QApplication app(argc, argv);
    QApplication::setWindowIcon(AppIcon::icon());
    LanguageChoice language(app);
    if (argc >= 2 && std::strcmp(argv[1], "--english") == 0) {
        language.choose(Language::English);
        --argc;
        ++argv;
    }
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr,
            "usage: %s [--english] output.png [main|open|save|playback|about|view|servos|port|profile] "
            "[sequence.seq]\n",
            argv[0]);
        return 2;
    }
    const char* which = argc >= 3 ? argv[2] : "main";
    ProgramCore core;
    ProgramWindows program(core);
    if (argc == 4) {
        try {
            core.editor.LoadFile(QString::fromLocal8Bit(argv[3]));
        } catch (const std::exception& error) {
            std::fprintf(stderr, "%s: %s\n", argv[3], error.what());
            return 1;
        }
    }
    ServoGuardDialog servos;
    OtherPortDialog port(core.robot, nullptr);
    ProfileDialog profile;
    QWidget* windows[] = { &program.Form1, &program.Form2, &program.Form3, &program.Form4, &program.Form5,
        &program.sequenceView, &servos, &port, &profile };
    const char* names[] = { "main", "open", "save", "playback", "about", "view", "servos", "port", "profile" };
    for (std::size_t i = 0; i < std::size(names); ++i) {
        if (std::strcmp(which, names[i]) != 0)
            continue;
        windows[i]->show();
        QApplication::processEvents();
        return windows[i]->grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
    }
    std::fprintf(stderr, "no window called %s\n", which);
    return 2;
}
