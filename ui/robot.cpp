#include "ui/robot.h"

#include "model/RunError.h"
#include "playback/Unit4.h"
#include "ui/AutoLabel.h"
#include "ui/ErrorBoundary.h"
#include "ui/Look.h"
#include "ui/Slider.h"
#include "ui/StatusBar.h"
#include "ui/Unit2.h"
#include "ui/Unit3.h"
#include "ui/Unit5.h"

#include <QAction>
#include <QCloseEvent>
#include <QFrame>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QWindow>

#include <algorithm>

namespace {

// The window's outer size, frame and menu bar included; the client area gets
// what they leave.
constexpr QPoint WindowPosition { 232, 49 };
constexpr QSize OuterSize { 358, 433 };
constexpr int StatusBarHeight = 20;

QFrame* makeBevel(QWidget* parent, const QRect& place, QFrame::Shadow shadow)
{
    auto* bevel = new QFrame(parent);
    bevel->setFrameStyle(QFrame::Panel | shadow);
    bevel->setLineWidth(1);
    bevel->setGeometry(place);
    return bevel;
}

AutoLabel* makeLabel(
    QWidget* parent, const QString& text, const QRect& place, int fontHeight, Qt::Alignment alignment = Qt::AlignLeft)
{
    auto* label = new AutoLabel(parent, text, place, alignment);
    label->setFont(Look::sansSerif(fontHeight));
    // Like every label here it fits its text; the listed sizes were measured
    // with the original font, so only the anchoring edge is kept.
    label->fitText();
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

Slider* makeSlider(QWidget* parent, const QRect& place, int min, int max, int position)
{
    auto* slider = new Slider(parent, min, max, position);
    slider->setGeometry(place);
    return slider;
}

} // namespace

TForm1::TForm1(Session& session)
    : m_session(session)
    , m_client(new QWidget(this))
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

    ScrollBar1 = makeSlider(c, { 189, 94, 97, 9 }, 0, 1024, 0);
    ScrollBar2 = makeSlider(c, { 190, 37, 97, 10 }, 1, 255, 1);
    ScrollBar3 = makeSlider(c, { 64, 40, 97, 11 }, 0, 511, 0);
    ScrollBar4 = makeSlider(c, { 64, 80, 97, 10 }, 0, 511, 0);
    ScrollBar5 = makeSlider(c, { 64, 112, 97, 11 }, 0, 511, 0);
    ScrollBar6 = makeSlider(c, { 64, 152, 97, 10 }, 0, 511, 0);
    ScrollBar7 = makeSlider(c, { 64, 192, 97, 9 }, 0, 511, 0);
    ScrollBar8 = makeSlider(c, { 64, 232, 97, 10 }, 0, 511, 0);
    ScrollBar9 = makeSlider(c, { 64, 272, 97, 10 }, 0, 511, 0);
    ScrollBar10 = makeSlider(c, { 64, 312, 97, 10 }, 0, 511, 0);
    ScrollBar11 = makeSlider(c, { 192, 312, 60, 10 }, -5, 5, 0);

    // Step and time groups, servos A to D and the program box: 13 px.
    Label1 = makeLabel(c, QStringLiteral("Krok nr"), { 189, 74, 41, 16 }, 13);
    Label2 = makeValueLabel(c, { 231, 74, 7, 16 }, 13, Look::Aqua);
    Label3 = makeLabel(c, QStringLiteral("Czas kroku"), { 190, 18, 66, 16 }, 13);
    Label4 = makeValueLabel(c, { 264, 18, 7, 16 }, 13, Look::Aqua, QStringLiteral("1"));
    Label5 = makeLabel(c, QStringLiteral("Serwo A"), { 64, 24, 50, 16 }, 13);
    Label6 = makeValueLabel(c, { 144, 24, 15, 16 }, 13, Look::Yellow);
    Label7 = makeLabel(c, QStringLiteral("Serwo B"), { 64, 64, 50, 16 }, 13);
    Label8 = makeValueLabel(c, { 144, 64, 15, 16 }, 13, Look::Yellow);
    Label9 = makeLabel(c, QStringLiteral("Serwo C"), { 64, 96, 50, 16 }, 13);
    Label10 = makeValueLabel(c, { 144, 96, 15, 16 }, 13, Look::Yellow);
    Label11 = makeLabel(c, QStringLiteral("Serwo D"), { 64, 136, 51, 16 }, 13);
    Label12 = makeValueLabel(c, { 144, 136, 15, 16 }, 13, Look::Yellow);
    // Servos E to H and the trim: the window's 14 px.
    Label17 = makeLabel(c, QStringLiteral("Serwo E"), { 64, 176, 57, 16 }, 14);
    Label18 = makeValueLabel(c, { 144, 176, 15, 16 }, 14, Look::Yellow);
    Label19 = makeLabel(c, QStringLiteral("Serwo F"), { 64, 216, 57, 16 }, 14);
    Label20 = makeValueLabel(c, { 144, 216, 15, 16 }, 14, Look::Yellow);
    Label21 = makeLabel(c, QStringLiteral("Serwo G"), { 64, 256, 57, 16 }, 14);
    Label22 = makeValueLabel(c, { 144, 256, 15, 16 }, 14, Look::Yellow);
    Label23 = makeLabel(c, QStringLiteral("Serwo H"), { 64, 296, 57, 16 }, 14);
    Label24 = makeValueLabel(c, { 144, 296, 15, 16 }, 14, Look::Yellow);
    Label25 = makeLabel(c, QStringLiteral("Adjustacja"), { 192, 320, 73, 17 }, 14);
    Label26 = makeValueLabel(c, { 219, 296, 6, 13 }, 14, Look::Red);

    Label13 = makeLabel(c, QStringLiteral("PROGRAM"), { 202, 189, 69, 16 }, 13);
    Label14 = makeLabel(c, QStringLiteral(" nowy "), { 182, 206, 37, 16 }, 13, Qt::AlignHCenter);
    Label14->setBackground(Look::InactiveCaption);
    Label16 = makeValueLabel(c, { 184, 227, 25, 16 }, 13, Look::Lime);
    Label15 = makeLabel(c, QStringLiteral("kroków"), { 224, 227, 43, 16 }, 13, Qt::AlignHCenter);
    Label15->setBackground(Look::Lime);

    Button1 = makeButton(c, QStringLiteral("zapętl"), { 182, 118, 59, 20 });
    Button2 = makeButton(c, QStringLiteral("dodaj"), { 246, 118, 46, 46 });
    button3 = makeButton(c, QStringLiteral("reset"), { 182, 144, 59, 20 });
    Button4 = makeButton(c, QStringLiteral("START"), { 184, 259, 108, 27 });

    StatusBar1 = new StatusBar(c);
    StatusBar1->setGeometry(0, 367, 350, StatusBarHeight);
}

void TForm1::createMenu()
{
    MainMenu1 = new QMenuBar(this);
    setMenuBar(MainMenu1);
    zbir1 = MainMenu1->addMenu(QStringLiteral("&Zbiór"));
    nowy1 = zbir1->addAction(QStringLiteral("&Nowy"));
    otwrz1 = zbir1->addAction(QStringLiteral("&Otwórz"));
    zapisz1 = zbir1->addAction(QStringLiteral("&Zapisz"));
    zapiszjako1 = zbir1->addAction(QStringLiteral("Za&pisz jako"));
    Koniec1 = zbir1->addAction(QStringLiteral("&Koniec"));
    Koniec1->setShortcut(Qt::Key_F10);
    pomoc1 = MainMenu1->addMenu(QStringLiteral("&Pomoc"));
    Oprogramie1 = pomoc1->addAction(QStringLiteral("O programie"));
    Oprogramie1->setShortcut(Qt::Key_F1);
    // The shortcuts work from anywhere in the window, menu open or not.
    addAction(Koniec1);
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
    ScrollBar1->OnChange = [this] { ScrollBar1Change(); };
    ScrollBar2->OnChange = [this] { ScrollBar2Change(); };
    ScrollBar3->OnChange = [this] { ScrollBar3Change(); };
    ScrollBar4->OnChange = [this] { ScrollBar4Change(); };
    ScrollBar5->OnChange = [this] { ScrollBar5Change(); };
    ScrollBar6->OnChange = [this] { ScrollBar6Change(); };
    ScrollBar7->OnChange = [this] { ScrollBar7Change(); };
    ScrollBar8->OnChange = [this] { ScrollBar8Change(); };
    ScrollBar9->OnChange = [this] { ScrollBar9Change(); };
    ScrollBar10->OnChange = [this] { ScrollBar10Change(); };
    ScrollBar11->OnChange = [this] { ScrollBar11Change(); };

    connectGuarded(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connectGuarded(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connectGuarded(button3, &QPushButton::clicked, this, [this] { button3Click(); });
    connectGuarded(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });

    connectGuarded(nowy1, &QAction::triggered, this, [this] { nowy1Click(); });
    connectGuarded(otwrz1, &QAction::triggered, this, [this] { otwrz1Click(); });
    connectGuarded(zapisz1, &QAction::triggered, this, [this] { zapisz1Click(); });
    connectGuarded(zapiszjako1, &QAction::triggered, this, [this] { zapiszjako1Click(); });
    connectGuarded(Koniec1, &QAction::triggered, this, [this] { Koniec1Click(); });
    connectGuarded(Oprogramie1, &QAction::triggered, this, [this] { Oprogramie1Click(); });

    CommPortDriver1.OnReceiveData
        = [this](const QByteArray& data) { ErrorBoundary::guard([&] { CommPortDriver1ReceiveData(data); }); };
}

std::array<Slider*, 8> TForm1::servoSliders() const
{
    return { ScrollBar3, ScrollBar4, ScrollBar5, ScrollBar6, ScrollBar7, ScrollBar8, ScrollBar9, ScrollBar10 };
}

std::array<AutoLabel*, 8> TForm1::servoLabels() const
{
    return { Label6, Label8, Label10, Label12, Label18, Label20, Label22, Label24 };
}

ServoPositions TForm1::servoPositions() const
{
    // Slider positions taken as the 16-bit values steps and frames hold.
    ServoPositions positions {};
    const auto sliders = servoSliders();
    for (std::size_t k = 0; k < sliders.size(); ++k)
        positions[k] = static_cast<std::uint16_t>(static_cast<unsigned>(sliders[k]->Position()) & 0xFFFFu);
    return positions;
}

void TForm1::BuildLiveFrame()
{
    EncodeFrame(m_session.frame, servoPositions(), ScrollBar11->Position());
}

void TForm1::servoChanged(Slider* slider, AutoLabel* valueLabel)
{
    valueLabel->setCaption(QString::number(slider->Position()));
    BuildLiveFrame();
}

void TForm1::ScrollBar2Change()
{
    Label4->setCaption(QString::number(ScrollBar2->Position()));
}

void TForm1::ScrollBar3Change()
{
    servoChanged(ScrollBar3, Label6);
}
void TForm1::ScrollBar4Change()
{
    servoChanged(ScrollBar4, Label8);
}
void TForm1::ScrollBar5Change()
{
    servoChanged(ScrollBar5, Label10);
}
void TForm1::ScrollBar6Change()
{
    servoChanged(ScrollBar6, Label12);
}
void TForm1::ScrollBar7Change()
{
    servoChanged(ScrollBar7, Label18);
}
void TForm1::ScrollBar8Change()
{
    servoChanged(ScrollBar8, Label20);
}
void TForm1::ScrollBar9Change()
{
    servoChanged(ScrollBar9, Label22);
}
void TForm1::ScrollBar10Change()
{
    servoChanged(ScrollBar10, Label24);
}
void TForm1::ScrollBar11Change()
{
    servoChanged(ScrollBar11, Label26);
}

TStep& TForm1::stepAt(int index)
{
    // The step slider never goes past the table; this keeps any other road
    // from reading or writing outside it.
    if (index < 0 || index > LastStepIndex)
        throw RunError("Range check error");
    return m_session.table.Steps[static_cast<std::size_t>(index)];
}

void TForm1::showPose(const TStep& step)
{
    // Channel by channel: each slider that moves runs its own handler, which
    // rebuilds the frame; the label is written either way.
    const auto sliders = servoSliders();
    const auto labels = servoLabels();
    for (std::size_t k = 0; k < sliders.size(); ++k) {
        sliders[k]->setPosition(step.Servo[k]);
        labels[k]->setCaption(QString::number(sliders[k]->Position()));
    }
}

void TForm1::showStepTime(int time)
{
    ScrollBar2->setPosition(time);
    Label4->setCaption(QString::number(ScrollBar2->Position()));
}

// Navigation: the step slider moved, by the user or by code.
void TForm1::ScrollBar1Change()
{
    StepTable& table = m_session.table;
    const int position = ScrollBar1->Position();
    Label2->setCaption(QString::number(position));
    table.CurrentStep = position;
    if (table.CurrentStep > table.LastStep)
        table.LastStep = table.CurrentStep; // the count label stays as it was
    const TStep& step = stepAt(position);
    showStepTime(step.Time);
    showPose(step);
}

// "zapętl": close the loop back to the starting pose.
void TForm1::Button1Click()
{
    StepTable& table = m_session.table;
    stepAt(table.CurrentStep) = stepAt(0);
    const int position = ScrollBar1->Position();
    Label2->setCaption(QString::number(position));
    table.CurrentStep = position;
    if (table.CurrentStep > table.LastStep)
        table.LastStep = table.CurrentStep;
    showStepTime(1);
    showPose(stepAt(0));
    table.CurrentStep = 0; // the next "dodaj" stores into step 0
}

// "dodaj": store the sliders as the current step and move on to a copy of it.
void TForm1::Button2Click()
{
    StepTable& table = m_session.table;
    TStep& current = stepAt(table.CurrentStep);
    current.Time = ScrollBar2->Position();
    const ServoPositions positions = servoPositions();
    std::copy(positions.begin(), positions.end(), std::begin(current.Servo));

    if (table.CurrentStep >= LastStepIndex) {
        // The last step of the table is stored; there is no next step to move to.
        table.LastStep = std::max(table.LastStep, table.CurrentStep);
        Label2->setCaption(QString::number(table.CurrentStep));
        Label16->setCaption(QString::number(table.LastStep));
        StatusBar1->setSimpleText(TableFullMessage);
        return;
    }

    stepAt(table.CurrentStep + 1) = current;
    if (table.CurrentStep > table.LastStep)
        table.LastStep = table.CurrentStep;
    table.CurrentStep += 1;
    ScrollBar1->setMax(table.CurrentStep);
    ScrollBar1->setPosition(table.CurrentStep);
    Label2->setCaption(QString::number(table.CurrentStep));
    Label16->setCaption(QString::number(table.LastStep));
}

// "reset": back to step 0 with a sequence of one move.
void TForm1::button3Click()
{
    StepTable& table = m_session.table;
    table.CurrentStep = 0;
    ScrollBar1->setPosition(0);
    ScrollBar1->setMax(1);
    table.LastStep = 1;
    Label16->setCaption(QStringLiteral("0"));
}

// "Nowy": a new sequence from a zero starting pose.
void TForm1::nowy1Click()
{
    StepTable& table = m_session.table;
    Label14->setCaption(QStringLiteral("nowy"));
    table.LastStep = 0;
    table.CurrentStep = 0;
    ScrollBar1->setMax(0);
    Label16->setCaption(QStringLiteral("0"));
    ScrollBar1->setPosition(0);
    TStep& start = stepAt(0);
    start.Time = 1;
    ScrollBar2->setPosition(1);
    const auto sliders = servoSliders();
    for (std::size_t k = 0; k < sliders.size(); ++k) {
        start.Servo[k] = 0;
        sliders[k]->setPosition(0);
    }
}

// "START": set up the first move and show the playback window. The timer is
// left as it is: a playback still running goes on from the new set-up.
void TForm1::Button4Click()
{
    if (m_session.table.LastStep == 0 || !Form4)
        return;
    Form4->engine().PlaybackSetup(false);
    bringUp(Form4);
}

// The file dialogs are modeless, but the main window waits while one is up;
// the dialog enables it again however it closes.
void TForm1::otwrz1Click()
{
    if (!Form2)
        return;
    setEnabled(false);
    bringUp(Form2);
}

void TForm1::zapisz1Click()
{
    if (!Form3)
        return;
    setEnabled(false);
    bringUp(Form3);
    // After showing: the file list's first reading empties the edit box.
    Form3->Edit1->setText(Label14->caption() + QStringLiteral(".seq"));
}

void TForm1::zapiszjako1Click()
{
    if (!Form3)
        return;
    setEnabled(false);
    bringUp(Form3);
}

void TForm1::Oprogramie1Click()
{
    if (Form5)
        bringUp(Form5);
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
    // Robot detection: the robot announces itself with "A". A port that is
    // missing or held elsewhere stays closed and reads nothing.
    if (robotAnswersOn(1)) {
        StatusBar1->setSimpleText(QStringLiteral("Znaleziono kelMAR na com1"));
    } else {
        CommPortDriver1.ClosePort();
        if (robotAnswersOn(2)) {
            StatusBar1->setSimpleText(QStringLiteral("Znaleziono kelMAR na com2"));
        } else {
            StatusBar1->setSimpleText(QStringLiteral("Nie znaleziono kelMARA"));
            CommPortDriver1.ClosePort();
        }
    }

    m_session.table.CurrentStep = 0;
    ScrollBar1->setMax(0);
}

bool TForm1::robotAnswersOn(int portNumber)
{
    CommPortDriver1.setComPort(portNumber);
    CommPortDriver1.OpenPort();
    char answer = 0;
    return CommPortDriver1.ReadWithTimeout(&answer, 1) == 1 && answer == 'A';
}

void TForm1::FormClose()
{
    CommPortDriver1.ClosePort();
}

// The robot asked for a frame; what it sent is not looked at.
void TForm1::CommPortDriver1ReceiveData(const QByteArray& /*data*/)
{
    wysylaj();
}

// Sends the frame as it stands; nothing before the first frame is built.
void TForm1::wysylaj()
{
    const QByteArray& frame = m_session.frame.OutFrame;
    CommPortDriver1.WriteWithTimeout(frame.constData(), static_cast<int>(frame.size()));
}

void TForm1::closeEvent(QCloseEvent* event)
{
    ErrorBoundary::guard([this] { FormClose(); });
    event->accept();
}

void TForm1::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!m_outerSizeApplied)
        applyOuterSize();
}

void TForm1::applyOuterSize()
{
    // The frame is known only once the window system has the window; until
    // then the client takes the whole outer size.
    QMargins frame;
    if (const QWindow* handle = windowHandle(); handle && isVisible()) {
        frame = handle->frameMargins();
        m_outerSizeApplied = true;
    }
    resize(OuterSize.width() - frame.left() - frame.right(), OuterSize.height() - frame.top() - frame.bottom());
}

void TForm1::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // Only the status bar follows the bottom edge; the controls keep their places.
    if (StatusBar1)
        StatusBar1->setGeometry(0, m_client->height() - StatusBarHeight, m_client->width(), StatusBarHeight);
}
