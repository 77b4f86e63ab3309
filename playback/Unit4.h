#pragma once

#include <QWidget>

class AutoLabel;
class PlaybackControl;
class QPushButton;

// "Wykonanie sekwencji": the view of the playback. It shows the step label
// and hands its buttons to the playback control, which owns the timer.
// Modeless, it leaves the main window enabled and only hides when closed, so
// a playback goes on while it is out of sight.
class TForm4 : public QWidget {
public:
    explicit TForm4(PlaybackControl& playback);
    ~TForm4() override;

    AutoLabel* Label1; // "Krok nr "
    AutoLabel* label2; // the step number, a tick count or "Koniec"
    QPushButton* Button1; // "start"
    QPushButton* Button2; // "stop"
    QPushButton* Button3; // "reset"
    QPushButton* Button4; // "zamknij"

    void Button4Click();

private:
    void createControls();
    void connectHandlers();

    PlaybackControl& m_playback;
};
