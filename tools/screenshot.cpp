// Renders the main window offscreen into a PNG, for the README:
//   QT_QPA_PLATFORM=offscreen kinetar_screenshot docs/main-window.png
#include "model/Session.h"
#include "ui/robot.h"

#include <QApplication>
#include <QPixmap>

#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[])
{
    // The picture shows the program without a robot; never touch a real port.
    setenv("KINETAR_COM1", "/nonexistent", 1);
    setenv("KINETAR_COM2", "/nonexistent", 1);
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s output.png\n", argv[0]);
        return 2;
    }
    Session session;
    TForm1 form(session);
    form.show();
    QApplication::processEvents();
    return form.grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
