#include "model/Session.h"
#include "ui/robot.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kinetar"));

    Session session;
    TForm1 Form1(session);
    Form1.show();
    return QApplication::exec();
}
