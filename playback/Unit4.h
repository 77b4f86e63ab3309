#pragma once

#include "model/Session.h"
#include "playback/PlaybackEngine.h"
#include "playback/TickTimer.h"

#include <QWidget>

class AutoLabel;
class QPushButton;
class TForm1;

// "Wykonanie sekwencji": the control panel of a playback. It owns the
// playback timer and the step label the engine writes. Modeless, it leaves
// the main window enabled and only hides when closed, so a playback goes on
// while it is out of sight.
class TForm4 : public QWidget {
public:
    TForm4(Session& session, TForm1& mainWindow);
    ~TForm4() override;

    AutoLabel* Label1; // "Krok nr "
    AutoLabel* label2; // the step number, a tick count or "Koniec"
    QPushButton* Button1; // "start"
    QPushButton* Button2; // "stop"
    QPushButton* Button3; // "reset"
    QPushButton* Button4; // "zamknij"
    TickTimer Timer1 { 100 }; // disabled as created

    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Timer1Timer();

    PlaybackEngine& engine() { return m_engine; }

private:
    void createControls();
    void connectHandlers();

    PlaybackEngine m_engine;
};
