#pragma once

#include "link/CommPortDriver.h"
#include "link/CommandFrame.h"
#include "model/Session.h"

#include <QMainWindow>

#include <array>

class AutoLabel;
class QAction;
class QFrame;
class QMenu;
class QMenuBar;
class QPushButton;
class Slider;
class StatusBar;
class TForm2;
class TForm3;
class TForm4;
class TForm5;

// The main window "Kinetar": the editor. Controls keep the names users of
// the program's forms know them by; handlers are named after control and
// event. Every control sits at fixed client coordinates.
class TForm1 : public QMainWindow {
public:
    explicit TForm1(Session& session);
    ~TForm1() override;

    // The other windows, set by the program entry once they exist.
    TForm2* Form2 = nullptr;
    TForm3* Form3 = nullptr;
    TForm4* Form4 = nullptr;
    TForm5* Form5 = nullptr;

    // Sliders: step, step time, servos A..H, trim.
    Slider* ScrollBar1;
    Slider* ScrollBar2;
    Slider* ScrollBar3;
    Slider* ScrollBar4;
    Slider* ScrollBar5;
    Slider* ScrollBar6;
    Slider* ScrollBar7;
    Slider* ScrollBar8;
    Slider* ScrollBar9;
    Slider* ScrollBar10;
    Slider* ScrollBar11;

    AutoLabel* Label1;
    AutoLabel* Label2;
    AutoLabel* Label3;
    AutoLabel* Label4;
    AutoLabel* Label5;
    AutoLabel* Label6;
    AutoLabel* Label7;
    AutoLabel* Label8;
    AutoLabel* Label9;
    AutoLabel* Label10;
    AutoLabel* Label11;
    AutoLabel* Label12;
    AutoLabel* Label13;
    AutoLabel* Label14;
    AutoLabel* Label15;
    AutoLabel* Label16;
    AutoLabel* Label17;
    AutoLabel* Label18;
    AutoLabel* Label19;
    AutoLabel* Label20;
    AutoLabel* Label21;
    AutoLabel* Label22;
    AutoLabel* Label23;
    AutoLabel* Label24;
    AutoLabel* Label25;
    AutoLabel* Label26;

    QPushButton* Button1; // "zapętl"
    QPushButton* Button2; // "dodaj"
    QPushButton* button3; // "reset"
    QPushButton* Button4; // "START"

    QFrame* Bevel1;
    QFrame* Bevel2;
    QFrame* Bevel3;
    QFrame* Bevel4;
    QFrame* Bevel6;

    StatusBar* StatusBar1 = nullptr;

    // The serial port to the robot.
    CommPortDriver CommPortDriver1;

    QMenuBar* MainMenu1;
    QMenu* zbir1;
    QAction* nowy1;
    QAction* otwrz1;
    QAction* zapisz1;
    QAction* zapiszjako1;
    QAction* Koniec1;
    QMenu* pomoc1;
    QAction* Oprogramie1;

    // Servo sliders A..H and their value labels, in channel order.
    std::array<Slider*, 8> servoSliders() const;
    std::array<AutoLabel*, 8> servoLabels() const;

    // Value sliders.
    void ScrollBar2Change();
    void ScrollBar3Change();
    void ScrollBar4Change();
    void ScrollBar5Change();
    void ScrollBar6Change();
    void ScrollBar7Change();
    void ScrollBar8Change();
    void ScrollBar9Change();
    void ScrollBar10Change();
    void ScrollBar11Change();

    // Step editing.
    void ScrollBar1Change();
    void Button1Click();
    void Button2Click();
    void button3Click();
    void nowy1Click();

    // Playback.
    void Button4Click();

    // Files and About.
    void otwrz1Click();
    void zapisz1Click();
    void zapiszjako1Click();
    void Oprogramie1Click();
    void Koniec1Click();

    void FormCreate();
    void FormClose();

    // The robot link: every batch of request bytes gets the current frame.
    void CommPortDriver1ReceiveData(const QByteArray& data);
    void wysylaj();

    // The live frame: the eight servo sliders and the trim slider.
    void BuildLiveFrame();
    ServoPositions servoPositions() const;

    Session& session() { return m_session; }

    // Status text when "dodaj" has filled the last step of the table.
    static inline const QString TableFullMessage = QStringLiteral("Tablica kroków pełna (1024 kroki)");

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void createControls();
    void createMenu();
    void setFocusOrder();
    void connectHandlers();
    void servoChanged(Slider* slider, AutoLabel* valueLabel);
    TStep& stepAt(int index);
    void showPose(const TStep& step);
    void showStepTime(int time);
    void applyOuterSize();
    bool robotAnswersOn(int portNumber);
    static void bringUp(QWidget* window);

    Session& m_session;
    QWidget* m_client;
    bool m_outerSizeApplied = false;
};
