#include "model/Session.h"
#include "playback/Unit4.h"
#include "ui/AppIcon.h"
#include "ui/Unit2.h"
#include "ui/Unit3.h"
#include "ui/Unit5.h"
#include "ui/robot.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kinetar"));
    QApplication::setWindowIcon(AppIcon::icon());

    // The five windows in their order; only the main window shows. The
    // others never end the program when they close.
    Session session;
    TForm1 Form1(session);
    TForm2 Form2(Form1);
    TForm3 Form3(Form1);
    TForm4 Form4(session, Form1);
    TForm5 Form5;
    Form1.Form2 = &Form2;
    Form1.Form3 = &Form3;
    Form1.Form4 = &Form4;
    Form1.Form5 = &Form5;
    Form1.show();
    return QApplication::exec();
}
