#include "model/Session.h"
#include "playback/Unit4.h"
#include "ui/robot.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kinetar"));

    Session session;
    TForm1 Form1(session);
    TForm4 Form4(session, Form1);
    Form1.Form4 = &Form4;
    Form1.show();
    return QApplication::exec();
}
