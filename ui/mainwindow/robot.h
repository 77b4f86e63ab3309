// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/SequenceEditor.h"
#include "editor/SequenceExport.h"
#include "editor/SequenceExporter.h"
#include "ui/shared/LanguageChoice.h"

#include <QMainWindow>

#include <array>
#include <functional>
#include <memory>

class AutoLabel;
class ExportImportDialog;
class ProgramCore;
class QAction;
class QFrame;
class QMenu;
class QMenuBar;
class QPushButton;
class ParkingPoseMenu;
class RobotMenu;
class Slider;
class StatusBar;
struct ProgramWindows;

// The main window "Kinetar": the view of the editor. It draws the editor's
// sliders and texts and hands every user action to the core; the other
// windows it brings up come from the program's set of windows. Controls are
// named by kind and number, handlers after control and event (see
// CONTRIBUTING.md); every control sits at fixed client coordinates.
class TForm1 : public QMainWindow {
    Q_OBJECT

public:
    TForm1(ProgramCore& core, ProgramWindows& windows);
    ~TForm1() override;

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

    StatusBar* StatusBar1 = nullptr; // from the window's first showing on

    QMenuBar* MainMenu1;
    QMenu* zbir1;
    QAction* nowy1;
    QAction* otwrz1;
    QAction* zapisz1;
    QAction* zapiszjako1;
    QAction* eksportuj1; // "Eksportuj…": steps CSV, trajectory CSV or C header
    QAction* importuj1; // "Importuj…": a steps CSV
    QAction* Koniec1;
    QMenu* edycja1;
    QAction* cofnij1; // "Cofnij: dodaj", Ctrl+Z
    QAction* ponw1; // "Ponów: dodaj", Ctrl+Shift+Z and Ctrl+Y
    QMenu* widok1;
    QAction* Przebiegsekwencji1;
    RobotMenu* Robot1; // the serial ports, "Szukaj robota", "Rozłącz"
    QAction* Ustawieniaserw1; // "Ustawienia serw…": the rehearsal's guard, in the "Robot" menu
    QAction* Profilrobota1; // "Profil robota…": names, end stops and groups of the robot at hand
    ParkingPoseMenu* Pozycjaparkowania1; // "Pozycja parkowania": where the robot is led before its port goes
    QMenu* pomoc1;
    QAction* Oprogramie1;
    // "Język / Language" under "Pomoc", once offerLanguages has made it.
    QMenu* Jezyk1 = nullptr;
    QAction* Polski1 = nullptr;
    QAction* English1 = nullptr;

    // Servo sliders A..H and their value labels, in channel order.
    std::array<Slider*, 8> servoSliders() const;
    std::array<AutoLabel*, 8> servoLabels() const;

    // "START": set up the first move and show the playback window.
    void Button4Click();
    // Files and About.
    void otwrz1Click();
    void zapisz1Click();
    void zapiszjako1Click();
    void Ustawieniaserw1Click();
    void Profilrobota1Click();
    // Export and import: the program's export or import dialog asks for the
    // name (and for export the format), then these do the work. Failures go to the
    // error box. An export runs on while the window is used; another one is
    // refused meanwhile.
    void eksportuj1Click();
    void importuj1Click();
    void exportTo(const QString& fileName, SequenceExport::Format format);
    void importFrom(const QString& fileName);
    bool isExporting() const { return m_exporter.isRunning(); }
    void Oprogramie1Click();
    // "Pomoc → Język / Language": "Polski" and "English", the one in use
    // checked; a choice goes to `choose`. Named in both languages, it is
    // found whichever the windows speak.
    void offerLanguages(Language current, std::function<void(Language)> choose);
    void Koniec1Click();
    // "Przebieg sekwencji": the steps and the curves of the whole sequence.
    void Przebiegsekwencji1Click();

    void FormCreate();
    void FormClose();

    void setVisible(bool visible) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The window's own texts in the language chosen; a label fits its new
    // text once the window has been shown (see setVisible).
    void retranslate();
    // "Cofnij" and "Ponów" with the command they would take back or do again.
    void showHistoryCaptions();
    void createControls();
    void createMenu();
    void setFocusOrder();
    void connectHandlers();
    void followEditor();
    void followHistory();
    void followRobot();
    void createStatusBar();
    void placeStatusBar();
    void followChannelNames();
    void showChannelNames();
    void drawSlider(EditorSlider which);
    void drawText(EditorText which);
    void applyOuterSize();
    // What becomes of unsaved changes before a command that would drop them.
    enum class UnsavedWork { None, Save, LetGo, Keep };
    UnsavedWork askAboutUnsavedWork();
    void unlessUnsavedWorkIsLost(std::function<void()> command);
    void saveThen(std::function<void()> command);
    static void bringUp(QWidget* window);
    // Each of the two dialogs is made when first used and kept, as the
    // program's own open and save-as dialogs are: a big folder is read once.
    ExportImportDialog& exportDialog();
    ExportImportDialog& importDialog();
    // After a language change, before either is shown again.
    void dropStaleDialogs();
    // Asks before an export replaces a file the dialog did not ask about.
    bool mayReplace(const QString& fileName);

    ProgramCore& m_core;
    SequenceEditor& m_editor;
    ProgramWindows& m_windows;
    QWidget* m_client;
    std::array<Slider*, EditorSliderCount> m_sliders {};
    std::array<AutoLabel*, EditorSliderCount> m_valueLabels {}; // none for the step slider: Label2 is a text of its own
    bool m_outerSizeApplied = false;
    bool m_textsMeasured = false; // from the first showing on
    bool m_closeConfirmed = false; // the user let unsaved changes go
    SequenceExporter m_exporter;
    SequenceExport::Format m_exportFormat = SequenceExport::Format::Steps; // the filter chosen last
    std::unique_ptr<ExportImportDialog> m_exportDialog;
    std::unique_ptr<ExportImportDialog> m_importDialog;
    bool m_keptDialogsStale = false; // made in the language chosen before
};
