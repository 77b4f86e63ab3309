#pragma once

#include "model/Session.h"
#include "playback/Unit4.h"
#include "ui/Unit2.h"
#include "ui/Unit3.h"
#include "ui/Unit5.h"
#include "ui/robot.h"

// The program's five windows, created in their order (main window, open
// dialog, save-as dialog, playback window, About window) and made known to
// the main window. Creating the main window runs its FormCreate, robot
// detection included. All are hidden until someone shows them.
struct ProgramWindows {
    explicit ProgramWindows(Session& session)
        : Form1(session)
        , Form2(Form1)
        , Form3(Form1)
        , Form4(session, Form1)
    {
        Form1.Form2 = &Form2;
        Form1.Form3 = &Form3;
        Form1.Form4 = &Form4;
        Form1.Form5 = &Form5;
    }

    TForm1 Form1;
    TForm2 Form2;
    TForm3 Form3;
    TForm4 Form4;
    TForm5 Form5;
};
