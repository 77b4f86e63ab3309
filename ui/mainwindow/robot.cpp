// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/mainwindow/robot.h"

#include "editor/ProgramCore.h"
#include "editor/Rehearsal.h"
#include "ui/ProgramWindows.h"
#include "ui/filedialogs/ExportImportDialog.h"
#include "ui/mainwindow/ParkingPoseMenu.h"
#include "ui/mainwindow/RobotMenu.h"
#include "ui/mainwindow/ServoGuardDialog.h"
#include "ui/mainwindow/Slider.h"
#include "ui/mainwindow/StatusBar.h"
#include "ui/profile/ProfileDialog.h"
#include "ui/shared/AutoLabel.h"
#include "ui/shared/ErrorBoundary.h"
#include "ui/shared/Look.h"
#include "ui/shared/WindowFrames.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFrame>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QUndoStack>
#include <QWindow>

#include <algorithm>

namespace {

// The window's outer size, frame and menu bar included; the client area gets
// what they leave.
constexpr QPoint WindowPosition { 232, 49 };
constexpr QSize OuterSize { 358, 433 };
constexpr int StatusBarHeight = 20;
// The widest a command's name may make "Cofnij" and "Ponów" in the menu.
constexpr int MaxCommandWidth = 300;

QFrame* makeBevel(QWidget* parent, const QRect& place, QFrame::Shadow shadow)
{
    auto* bevel = new QFrame(parent);
    bevel->setFrameStyle(QFrame::Panel | shadow);
    bevel->setLineWidth(1);
    bevel->setGeometry(place);
    return bevel;
}

// Like every label here it fits its text (only its anchoring edge is fixed:
// the right one for a right-aligned label, else the left), from the moment
// the window is shown (see setVisible).
AutoLabel* makeLabel(
    QWidget* parent, const QString& text, const QRect& place, int fontHeight, Qt::Alignment alignment = Qt::AlignLeft)
{
    auto* label = new AutoLabel(parent, text, place, alignment);
    label->setFont(Look::sansSerif(fontHeight));
    return label;
}

AutoLabel* makeValueLabel(QWidget* parent, const QRect& place, int fontHeight, const QColor& colour,
    const QString& text = QStringLiteral("0"))
{
    auto* label = makeLabel(parent, text, place, fontHeight, Qt::AlignRight);
    label->setBackground(colour);
    return label;
}

QPushButton* makeButton(QWidget* parent, const QString& caption, const QRect& place)
{
    auto* button = new QPushButton(caption, parent);
    button->setGeometry(place);
    button->setAutoDefault(false);
    return button;
}

Slider* makeSlider(QWidget* parent, const QRect& place, SliderValue& value)
{
    auto* slider = new Slider(parent, value);
    slider->setGeometry(place);
    return slider;
}

} // namespace

TForm1::TForm1(ProgramCore& core, ProgramWindows& windows)
    : m_core(core)
    , m_editor(core.editor)
    , m_windows(windows)
    , m_client(new QWidget(this))
    , m_exporter(core.editor, &core.run)
{
    setWindowTitle(QStringLiteral("Kinetar"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
        | Qt::WindowCloseButtonHint | Qt::WindowContextHelpButtonHint);
    setFont(Look::sansSerif(14));
    QPalette look = palette();
    look.setColor(QPalette::Window, Look::ActiveBorder);
    look.setColor(QPalette::WindowText, Qt::black);
    setPalette(look);
    setCentralWidget(m_client);

    createControls();
    createMenu();
    setFocusOrder();
    connectHandlers();
    followEditor();
    followHistory();
    followRobot();
    retranslate();
    followChannelNames();

    move(WindowPosition);
    applyOuterSize();

    FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::createControls()
{
    QWidget* c = m_client;
    // Frames first, so that they stay behind the controls they group.
    Bevel1 = makeBevel(c, { 182, 67, 110, 46 }, QFrame::Raised);
    Bevel2 = makeBevel(c, { 176, 16, 118, 41 }, QFrame::Raised);
    Bevel3 = makeBevel(c, { 56, 16, 110, 321 }, QFrame::Raised);
    Bevel4 = makeBevel(c, { 176, 64, 119, 104 }, QFrame::Sunken);
    Bevel6 = makeBevel(c, { 176, 182, 119, 107 }, QFrame::Sunken);

    SequenceEditor& e = m_editor;
    ScrollBar1 = makeSlider(c, { 189, 94, 97, 9 }, e.ScrollBar1);
    ScrollBar2 = makeSlider(c, { 190, 37, 97, 10 }, e.ScrollBar2);
    ScrollBar3 = makeSlider(c, { 64, 40, 97, 11 }, e.ScrollBar3);
    ScrollBar4 = makeSlider(c, { 64, 80, 97, 10 }, e.ScrollBar4);
    ScrollBar5 = makeSlider(c, { 64, 112, 97, 11 }, e.ScrollBar5);
    ScrollBar6 = makeSlider(c, { 64, 152, 97, 10 }, e.ScrollBar6);
    ScrollBar7 = makeSlider(c, { 64, 192, 97, 9 }, e.ScrollBar7);
    ScrollBar8 = makeSlider(c, { 64, 232, 97, 10 }, e.ScrollBar8);
    ScrollBar9 = makeSlider(c, { 64, 272, 97, 10 }, e.ScrollBar9);
    ScrollBar10 = makeSlider(c, { 64, 312, 97, 10 }, e.ScrollBar10);
    ScrollBar11 = makeSlider(c, { 192, 312, 60, 10 }, e.ScrollBar11);

    // Step and time groups, servos A to D and the program box: 13 px.
    Label1 = makeLabel(c, QString(), { 189, 74, 41, 16 }, 13);
    Label2 = makeValueLabel(c, { 231, 74, 7, 16 }, 13, Look::Aqua);
    Label3 = makeLabel(c, QString(), { 190, 18, 66, 16 }, 13);
    Label4 = makeValueLabel(c, { 264, 18, 7, 16 }, 13, Look::Aqua, QStringLiteral("1"));
    Label5 = makeLabel(c, QString(), { 64, 24, 50, 16 }, 13);
    Label6 = makeValueLabel(c, { 144, 24, 15, 16 }, 13, Look::Yellow);
    Label7 = makeLabel(c, QString(), { 64, 64, 50, 16 }, 13);
    Label8 = makeValueLabel(c, { 144, 64, 15, 16 }, 13, Look::Yellow);
    Label9 = makeLabel(c, QString(), { 64, 96, 50, 16 }, 13);
    Label10 = makeValueLabel(c, { 144, 96, 15, 16 }, 13, Look::Yellow);
    Label11 = makeLabel(c, QString(), { 64, 136, 51, 16 }, 13);
    Label12 = makeValueLabel(c, { 144, 136, 15, 16 }, 13, Look::Yellow);
    // Servos E to H and the trim: the window's 14 px.
    Label17 = makeLabel(c, QString(), { 64, 176, 57, 16 }, 14);
    Label18 = makeValueLabel(c, { 144, 176, 15, 16 }, 14, Look::Yellow);
    Label19 = makeLabel(c, QString(), { 64, 216, 57, 16 }, 14);
    Label20 = makeValueLabel(c, { 144, 216, 15, 16 }, 14, Look::Yellow);
    Label21 = makeLabel(c, QString(), { 64, 256, 57, 16 }, 14);
    Label22 = makeValueLabel(c, { 144, 256, 15, 16 }, 14, Look::Yellow);
    Label23 = makeLabel(c, QString(), { 64, 296, 57, 16 }, 14);
    Label24 = makeValueLabel(c, { 144, 296, 15, 16 }, 14, Look::Yellow);
    Label25 = makeLabel(c, QString(), { 192, 320, 73, 17 }, 14);
    Label26 = makeValueLabel(c, { 219, 296, 6, 13 }, 14, Look::Red);

    Label13 = makeLabel(c, QString(), { 202, 189, 69, 16 }, 13);
    Label14 = makeLabel(c, QStringLiteral(" nowy "), { 182, 206, 37, 16 }, 13, Qt::AlignHCenter);
    Label14->setBackground(Look::InactiveCaption);
    Label16 = makeValueLabel(c, { 184, 227, 25, 16 }, 13, Look::Lime);
    Label15 = makeLabel(c, QString(), { 224, 227, 43, 16 }, 13, Qt::AlignHCenter);
    Label15->setBackground(Look::Lime);

    Button1 = makeButton(c, QString(), { 182, 118, 59, 20 });
    Button2 = makeButton(c, QString(), { 246, 118, 46, 46 });
    button3 = makeButton(c, QString(), { 182, 144, 59, 20 });
    Button4 = makeButton(c, QString(), { 184, 259, 108, 27 });
    // The status bar comes when the window is shown (see setVisible).
}

void TForm1::createMenu()
{
    MainMenu1 = new QMenuBar(this);
    setMenuBar(MainMenu1);
    // Laid out only once the window has asked to be mapped (see setVisible).
    MainMenu1->hide();
    zbir1 = MainMenu1->addMenu(QString());
    nowy1 = zbir1->addAction(QString());
    otwrz1 = zbir1->addAction(QString());
    zapisz1 = zbir1->addAction(QString());
    zapiszjako1 = zbir1->addAction(QString());
    eksportuj1 = zbir1->addAction(QString());
    importuj1 = zbir1->addAction(QString());
    zbir1->addSeparator();
    Koniec1 = zbir1->addAction(QString());
    Koniec1->setShortcut(Qt::Key_F10);
    edycja1 = MainMenu1->addMenu(QString());
    cofnij1 = edycja1->addAction(QString());
    cofnij1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    ponw1 = edycja1->addAction(QString());
    ponw1->setShortcuts({ QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y) });
    widok1 = MainMenu1->addMenu(QString());
    Przebiegsekwencji1 = widok1->addAction(QString());
    Przebiegsekwencji1->setShortcut(Qt::Key_F3);
    Robot1 = new RobotMenu(m_core.robot, this);
    MainMenu1->addMenu(Robot1);
    Ustawieniaserw1 = Robot1->addAction(QString());
    Profilrobota1 = Robot1->addAction(QString());
    Pozycjaparkowania1 = new ParkingPoseMenu(m_core, Robot1);
    Robot1->addMenu(Pozycjaparkowania1);
    Robot1->disconnect = [this] { m_core.disconnectRobot(); };
    pomoc1 = MainMenu1->addMenu(QString());
    Oprogramie1 = pomoc1->addAction(QString());
    Oprogramie1->setShortcut(Qt::Key_F1);
    // The shortcuts work from anywhere in the window, menu open or not.
    addAction(Koniec1);
    addAction(cofnij1);
    addAction(ponw1);
    addAction(Przebiegsekwencji1);
    addAction(Oprogramie1);
}

void TForm1::setFocusOrder()
{
    const QWidget* order[] = { ScrollBar1, ScrollBar2, ScrollBar3, ScrollBar4, ScrollBar5, ScrollBar6, Button1, Button2,
        button3, Button4, ScrollBar7, ScrollBar8, ScrollBar9, ScrollBar10, ScrollBar11 };
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(const_cast<QWidget*>(order[i - 1]), const_cast<QWidget*>(order[i]));
}

void TForm1::connectHandlers()
{
    using ErrorBoundary::connectGuarded;
    // The editing commands go through the history, so that each can be undone.
    EditHistory& h = m_core.history;
    connectGuarded(Button1, &QPushButton::clicked, this, [&h] { h.zapetl(); });
    connectGuarded(Button2, &QPushButton::clicked, this, [&h] { h.dodaj(); });
    connectGuarded(button3, &QPushButton::clicked, this, [&h] { h.reset(); });
    connectGuarded(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
    // "START" waits while a rehearsal in the sequence view drives the robot.
    connect(&m_core.rehearsal, &Rehearsal::runningChanged, Button4,
        [this](bool running) { Button4->setEnabled(!running); });

    connectGuarded(nowy1, &QAction::triggered, this, [this, &h] { unlessUnsavedWorkIsLost([&h] { h.nowy(); }); });
    connectGuarded(otwrz1, &QAction::triggered, this, [this] { otwrz1Click(); });
    connectGuarded(zapisz1, &QAction::triggered, this, [this] { zapisz1Click(); });
    connectGuarded(zapiszjako1, &QAction::triggered, this, [this] { zapiszjako1Click(); });
    connectGuarded(Ustawieniaserw1, &QAction::triggered, this, [this] { Ustawieniaserw1Click(); });
    connectGuarded(Profilrobota1, &QAction::triggered, this, [this] { Profilrobota1Click(); });
    connectGuarded(eksportuj1, &QAction::triggered, this, [this] { eksportuj1Click(); });
    connectGuarded(importuj1, &QAction::triggered, this, [this] { importuj1Click(); });
    // One export at a time: the item waits while one runs.
    connect(&m_exporter, &SequenceExporter::runningChanged, eksportuj1,
        [this](bool running) { eksportuj1->setEnabled(!running); });
    connectGuarded(Koniec1, &QAction::triggered, this, [this] { Koniec1Click(); });
    connectGuarded(cofnij1, &QAction::triggered, this, [&h] { h.undo(); });
    connectGuarded(ponw1, &QAction::triggered, this, [&h] { h.redo(); });
    connectGuarded(Oprogramie1, &QAction::triggered, this, [this] { Oprogramie1Click(); });
    connectGuarded(Przebiegsekwencji1, &QAction::triggered, this, [this] { Przebiegsekwencji1Click(); });
}

// The window draws whatever the editor reports, as it happens: a handler
// that fails half-way leaves the window showing how far it got.
void TForm1::followEditor()
{
    m_sliders = { ScrollBar1, ScrollBar2, ScrollBar3, ScrollBar4, ScrollBar5, ScrollBar6, ScrollBar7, ScrollBar8,
        ScrollBar9, ScrollBar10, ScrollBar11 };
    m_valueLabels = { nullptr, Label4, Label6, Label8, Label10, Label12, Label18, Label20, Label22, Label24, Label26 };
    connect(&m_editor, &SequenceEditor::sliderChanged, this, &TForm1::drawSlider);
    connect(&m_editor, &SequenceEditor::textChanged, this, &TForm1::drawText);
    for (int which = 0; which < EditorSliderCount; ++which)
        drawSlider(static_cast<EditorSlider>(which));
    for (EditorText which : { EditorText::Step, EditorText::Count, EditorText::ProgramName })
        drawText(which);
    // The status field shows what the status line decides, as it changes.
    const StatusLine& status = m_core.status;
    // Until the bar is made (the window's first showing), it takes the text then.
    connect(&status, &StatusLine::changed, this, [this, &status] {
        if (StatusBar1)
            StatusBar1->setSimpleText(status.text());
    });
}

// "Cofnij" and "Ponów" name the command they would take back or do again,
// and are disabled when there is none.
void TForm1::followHistory()
{
    const QUndoStack& stack = m_core.history.stack();
    connect(&stack, &QUndoStack::undoTextChanged, this, &TForm1::showHistoryCaptions);
    connect(&stack, &QUndoStack::redoTextChanged, this, &TForm1::showHistoryCaptions);
    connect(&stack, &QUndoStack::canUndoChanged, cofnij1, &QAction::setEnabled);
    connect(&stack, &QUndoStack::canRedoChanged, ponw1, &QAction::setEnabled);
    cofnij1->setEnabled(stack.canUndo());
    ponw1->setEnabled(stack.canRedo());
}

void TForm1::showHistoryCaptions()
{
    const auto caption = [this](const QString& verb, const QString& command) {
        if (command.isEmpty())
            return verb;
        // A file name may be long and may hold "&", which a caption would
        // take for a mnemonic.
        const QString shown
            = edycja1->fontMetrics().elidedText(EditHistory::shownName(command), Qt::ElideMiddle, MaxCommandWidth);
        return verb + QStringLiteral(": ") + QString(shown).replace(u'&', QStringLiteral("&&"));
    };
    const QUndoStack& stack = m_core.history.stack();
    cofnij1->setText(caption(tr("&Cofnij"), stack.undoText()));
    ponw1->setText(caption(tr("&Ponów"), stack.redoText()));
}

void TForm1::retranslate()
{
    const auto caption = [this](AutoLabel* label, const QString& text) {
        if (m_textsMeasured)
            label->setCaption(text);
        else
            label->setText(text); // measured at the first showing
    };
    caption(Label1, tr("Krok nr"));
    caption(Label3, tr("Czas kroku"));
    const std::array<AutoLabel*, 8> servoNames
        = { Label5, Label7, Label9, Label11, Label17, Label19, Label21, Label23 };
    for (int k = 0; k < ServoCount; ++k)
        caption(servoNames[static_cast<std::size_t>(k)], tr("Serwo %1").arg(QChar(u'A' + k)));
    caption(Label25, tr("Adjustacja"));
    caption(Label13, tr("PROGRAM"));
    caption(Label15, tr("kroków"));
    Button1->setText(tr("zapętl"));
    Button2->setText(tr("dodaj"));
    button3->setText(tr("reset"));
    Button4->setText(tr("START"));

    zbir1->setTitle(tr("&Zbiór"));
    nowy1->setText(tr("&Nowy"));
    otwrz1->setText(tr("&Otwórz"));
    zapisz1->setText(tr("&Zapisz"));
    zapiszjako1->setText(tr("Za&pisz jako"));
    eksportuj1->setText(tr("&Eksportuj…"));
    importuj1->setText(tr("&Importuj…"));
    Koniec1->setText(tr("&Koniec"));
    edycja1->setTitle(tr("&Edycja"));
    widok1->setTitle(tr("&Widok"));
    Przebiegsekwencji1->setText(tr("Przebieg &sekwencji"));
    Ustawieniaserw1->setText(tr("Ustawienia serw…"));
    Profilrobota1->setText(tr("&Profil robota…"));
    pomoc1->setTitle(tr("&Pomoc"));
    Oprogramie1->setText(tr("O programie"));
    showHistoryCaptions();
}

void TForm1::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        showChannelNames();
        // The kept export and import dialogs are made again in the language
        // now chosen when next used: one may be open now.
        m_keptDialogsStale = true;
    }
    QMainWindow::changeEvent(event);
}

// The status bar's right end shows what the robot link is doing, its
// tooltip what was found on each port, both as they change.
void TForm1::followRobot()
{
    const RobotLink& robot = m_core.robot;
    connect(&robot, &RobotLink::stateChanged, this, [this, &robot] {
        if (StatusBar1)
            StatusBar1->setLinkText(robot.stateText());
    });
    connect(&robot, &RobotLink::reportChanged, this, [this](const QString& report) {
        if (StatusBar1)
            StatusBar1->setToolTip(report);
    });
}

// Even an empty status bar measures its font, the first font the window
// would load: so the bar is made once the window has asked to be mapped
// (see setVisible), starting from what the editor and the robot link tell.
void TForm1::createStatusBar()
{
    StatusBar1 = new StatusBar(m_client);
    placeStatusBar();
    StatusBar1->fitFont();
    const RobotLink& robot = m_core.robot;
    StatusBar1->setSimpleText(m_editor.text(EditorText::Status));
    StatusBar1->setLinkText(robot.stateText());
    StatusBar1->setToolTip(robot.DetectionReport());
    StatusBar1->show();
}

void TForm1::placeStatusBar()
{
    // Only the status bar follows the bottom edge; the controls keep their places.
    if (StatusBar1)
        StatusBar1->setGeometry(0, m_client->height() - StatusBarHeight, m_client->width(), StatusBarHeight);
}

// The servo sliders' tooltips and the C header's comments name the channels
// as the robot's profile does; a channel it names not has no tooltip, as
// before, and the sliders' captions stay their letters.
void TForm1::followChannelNames()
{
    connect(&m_core.profileInUse, &ProfileInUse::changed, this, &TForm1::showChannelNames);
    showChannelNames();
}

void TForm1::showChannelNames()
{
    const RobotProfile& profile = m_core.profile();
    const std::array<Slider*, 8> sliders = servoSliders();
    for (int k = 0; k < ServoCount; ++k) {
        const bool named = !profile.channels[static_cast<std::size_t>(k)].name.isEmpty();
        sliders[static_cast<std::size_t>(k)]->setToolTip(
            named ? tr("Serwo %1").arg(profile.channelTitle(k)) : QString());
    }
    m_exporter.setChannelNames(profile.channelNames());
}

void TForm1::drawSlider(EditorSlider which)
{
    const auto index = static_cast<std::size_t>(which);
    m_sliders[index]->showValue();
    if (AutoLabel* label = m_valueLabels[index])
        label->setCaption(QString::number(m_sliders[index]->Position()));
}

void TForm1::drawText(EditorText which)
{
    const QString text = m_editor.text(which);
    switch (which) {
    case EditorText::Step:
        Label2->setCaption(text);
        break;
    case EditorText::Count:
        Label16->setCaption(text);
        break;
    case EditorText::ProgramName:
        Label14->setCaption(text);
        break;
    case EditorText::Status:
        break; // the status line's, drawn as it changes
    }
}

std::array<Slider*, 8> TForm1::servoSliders() const
{
    return { ScrollBar3, ScrollBar4, ScrollBar5, ScrollBar6, ScrollBar7, ScrollBar8, ScrollBar9, ScrollBar10 };
}

std::array<AutoLabel*, 8> TForm1::servoLabels() const
{
    return { Label6, Label8, Label10, Label12, Label18, Label20, Label22, Label24 };
}

void TForm1::Button4Click()
{
    if (m_core.playback.START())
        bringUp(&m_windows.Form4);
}

// The file dialogs are modeless, but the main window waits while one is up;
// the dialog enables it again however it closes.
void TForm1::otwrz1Click()
{
    unlessUnsavedWorkIsLost([this] {
        setEnabled(false);
        m_windows.Form2.bringUp();
    });
}

void TForm1::zapisz1Click()
{
    saveThen({});
}

void TForm1::saveThen(std::function<void()> command)
{
    setEnabled(false);
    m_windows.Form3.bringUp(std::move(command));
    // After showing: the file list's first reading empties the edit box.
    m_windows.Form3.setFileName(m_editor.proposedSaveName());
}

// F10, "Koniec", the close box, "Nowy" and a load replace or drop the
// sequence: with unsaved changes they ask first. "Zapisz" goes on only once
// the save has succeeded; "Anuluj", or closing the box or the save dialog,
// drops the command.
void TForm1::unlessUnsavedWorkIsLost(std::function<void()> command)
{
    switch (askAboutUnsavedWork()) {
    case UnsavedWork::None:
    case UnsavedWork::LetGo:
        command();
        break;
    case UnsavedWork::Save:
        saveThen(std::move(command));
        break;
    case UnsavedWork::Keep:
        break;
    }
}

TForm1::UnsavedWork TForm1::askAboutUnsavedWork()
{
    if (!m_editor.isModified())
        return UnsavedWork::None;
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Kinetar"),
        tr("Sekwencja „%1” ma niezapisane zmiany. Zapisać je?").arg(m_editor.text(EditorText::ProgramName).trimmed()),
        QMessageBox::NoButton, this, WindowFrames::MessageBox);
    box.setTextFormat(Qt::PlainText);
    QPushButton* save = box.addButton(tr("Zapisz"), QMessageBox::AcceptRole);
    QPushButton* discard = box.addButton(tr("Nie zapisuj"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(tr("Anuluj"), QMessageBox::RejectRole);
    box.setDefaultButton(save);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == save)
        return UnsavedWork::Save;
    if (box.clickedButton() == discard)
        return UnsavedWork::LetGo;
    return UnsavedWork::Keep; // "Anuluj", Escape or the box's close box
}

void TForm1::zapiszjako1Click()
{
    setEnabled(false);
    m_windows.Form3.bringUp();
}

void TForm1::dropStaleDialogs()
{
    if (!m_keptDialogsStale)
        return;
    m_keptDialogsStale = false;
    m_exportDialog.reset();
    m_importDialog.reset();
}

ExportImportDialog& TForm1::exportDialog()
{
    dropStaleDialogs();
    if (!m_exportDialog) {
        m_exportDialog = std::make_unique<ExportImportDialog>(
            this, tr("Eksportuj"), ExportImportDialog::Purpose::Save, SequenceExport::filters(), tr("Zapisz"));
    }
    return *m_exportDialog;
}

ExportImportDialog& TForm1::importDialog()
{
    dropStaleDialogs();
    if (!m_importDialog) {
        m_importDialog = std::make_unique<ExportImportDialog>(this, tr("Importuj"), ExportImportDialog::Purpose::Open,
            QStringList { SequenceExport::filterOf(SequenceExport::Format::Steps), tr("Wszystkie pliki (*)") },
            tr("Otwórz"));
    }
    return *m_importDialog;
}

void TForm1::eksportuj1Click()
{
    ExportImportDialog& dialog = exportDialog();
    dialog.selectNameFilter(SequenceExport::filterOf(m_exportFormat));
    dialog.selectFile(SequenceExport::proposedName(m_editor.text(EditorText::ProgramName), m_exportFormat));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    m_exportFormat = SequenceExport::formatOfFilter(dialog.selectedNameFilter());
    const QString chosen = dialog.selectedFiles().front();
    // Another extension ("taniec.seq") gets the format's added, and the file
    // so named was not the one the dialog asked about.
    const QString target = SequenceExport::targetFor(chosen, m_exportFormat).fileName;
    if (target != chosen && QFileInfo::exists(target) && !mayReplace(target))
        return;
    exportTo(chosen, m_exportFormat);
}

bool TForm1::mayReplace(const QString& fileName)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Kinetar"),
        tr("Plik „%1” już istnieje. Zastąpić go?").arg(QFileInfo(fileName).fileName()), QMessageBox::NoButton, this,
        WindowFrames::MessageBox);
    box.setTextFormat(Qt::PlainText);
    QPushButton* replace = box.addButton(tr("Zastąp"), QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(tr("Anuluj"), QMessageBox::RejectRole);
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    return box.clickedButton() == replace;
}

void TForm1::exportTo(const QString& fileName, SequenceExport::Format format)
{
    ErrorBoundary::guard([&] { m_exporter.start(SequenceExport::targetFor(fileName, format)); });
}

// Like "Nowy" and "Otwórz" it replaces the sequence, so unsaved work is asked about first.
void TForm1::importuj1Click()
{
    unlessUnsavedWorkIsLost([this] {
        ExportImportDialog& dialog = importDialog();
        dialog.selectNameFilter(dialog.nameFilters().constFirst()); // the steps tables, each time
        dialog.selectFile({}); // nothing offered from last time
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            importFrom(dialog.selectedFiles().front());
    });
}

void TForm1::importFrom(const QString& fileName)
{
    ErrorBoundary::guard([&] { m_core.history.importSteps(fileName); });
}

void TForm1::offerLanguages(Language current, std::function<void(Language)> choose)
{
    if (Jezyk1)
        return;
    Jezyk1 = pomoc1->addMenu(QStringLiteral("Język / Language"));
    auto* languages = new QActionGroup(Jezyk1);
    Polski1 = Jezyk1->addAction(QStringLiteral("Polski"));
    English1 = Jezyk1->addAction(QStringLiteral("English"));
    for (const auto& [action, language] :
        { std::pair { Polski1, Language::Polish }, std::pair { English1, Language::English } }) {
        action->setCheckable(true);
        action->setChecked(language == current);
        languages->addAction(action);
        ErrorBoundary::connectGuarded(action, &QAction::triggered, this, [choose, language] { choose(language); });
    }
}

void TForm1::Oprogramie1Click()
{
    bringUp(&m_windows.Form5);
}

void TForm1::Przebiegsekwencji1Click()
{
    bringUp(&m_windows.sequenceView);
}

void TForm1::bringUp(QWidget* window)
{
    window->show();
    window->raise();
    window->activateWindow();
}

void TForm1::Koniec1Click()
{
    close();
}

void TForm1::FormCreate()
{
    m_core.FormCreate();
}

void TForm1::FormClose()
{
    m_core.FormClose();
}

// Whatever measures text (the labels fitting their texts, the status bar
// and the menu bar laying out theirs) loads fonts and shapes the texts, some
// 3 ms: done once the window has asked the window system to map it, while
// the window manager frames it, and before the event loop can paint it, so
// the first picture is the finished window.
void TForm1::setVisible(bool visible)
{
    QMainWindow::setVisible(visible);
    if (!visible || m_textsMeasured)
        return;
    m_textsMeasured = true;
    for (AutoLabel* label : { Label1, Label2, Label3, Label4, Label5, Label6, Label7, Label8, Label9, Label10, Label11,
             Label12, Label13, Label14, Label15, Label16, Label17, Label18, Label19, Label20, Label21, Label22, Label23,
             Label24, Label25, Label26 })
        label->fitText();
    createStatusBar();
    MainMenu1->show();
    // The menu bar takes its height from the client area at once, not when
    // the event loop comes to it: the window may be painted first.
    layout()->activate();
    placeStatusBar();
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // Disabled while a file dialog is up, the window ignores its close box
    // as it ignores everything else.
    if (!isEnabled()) {
        event->ignore();
        return;
    }
    switch (m_closeConfirmed ? UnsavedWork::None : askAboutUnsavedWork()) {
    case UnsavedWork::None:
    case UnsavedWork::LetGo:
        ErrorBoundary::guard([this] { FormClose(); });
        event->accept();
        break;
    case UnsavedWork::Save:
        // The window closes once the save has succeeded (a close from
        // inside this one would be refused).
        event->ignore();
        ErrorBoundary::guard([this] {
            saveThen([this] {
                m_closeConfirmed = true;
                close();
            });
        });
        break;
    case UnsavedWork::Keep:
        event->ignore();
        break;
    }
}

bool TForm1::event(QEvent* event)
{
    const bool handled = QMainWindow::event(event);
    // The window manager tells the frame's size some time after the window
    // is shown, and the window moves or changes size when it does.
    // Only its first report sets the size: where there is no frame (offscreen,
    // a tiling window manager) a later size is the user's or the manager's.
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::WindowActivate: {
        const QWindow* handle = windowHandle();
        const bool frameKnown = handle && isVisible() && !handle->frameMargins().isNull();
        if (!m_outerSizeApplied && (event->type() == QEvent::Show || frameKnown))
            applyOuterSize();
        break;
    }
    default:
        break;
    }
    return handled;
}

void TForm1::applyOuterSize()
{
    // The outer size holds the frame and the title bar. Until the window
    // manager has told the frame (offscreen there is none) the client takes
    // the whole outer size; once it has, the frame comes off, once: later
    // sizes are the user's.
    QMargins frame;
    if (const QWindow* handle = windowHandle(); handle && isVisible())
        frame = handle->frameMargins();
    if (!frame.isNull()) {
        m_outerSizeApplied = true;
        move(WindowPosition); // the frame's corner, now that there is a frame
    }
    const QSize client(
        OuterSize.width() - frame.left() - frame.right(), OuterSize.height() - frame.top() - frame.bottom());
    if (size() != client)
        resize(client);
}

void TForm1::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    placeStatusBar();
}

// "Ustawienia serw…": the guard's limits, kept for the next start.
void TForm1::Ustawieniaserw1Click()
{
    ServoGuardDialog dialog(this);
    dialog.setLimits(m_core.rehearsal.limits());
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_core.setServoLimits(dialog.limits(), Config::configFolder());
}

// "Profil robota…": the profile in use, edited and kept for the next start.
void TForm1::Profilrobota1Click()
{
    ProfileDialog dialog(this);
    dialog.setProfile(m_core.profile());
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_core.keepProfile(dialog.profile(), Config::configFolder(), dialog.importedPath());
}
