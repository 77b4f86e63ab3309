// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/about/Unit5.h"

#include "ui/shared/AppIcon.h"
#include "ui/shared/ErrorBoundary.h"
#include "ui/shared/Look.h"
#include "ui/shared/WindowFrames.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

TForm5::TForm5()
    : QWidget(nullptr, WindowFrames::FixedWindow)
{
    // Sets only the window title at this point, as no control is built yet.
    retranslate();
    setAttribute(Qt::WA_QuitOnClose, false); // only the main window ends the program
    setFont(Look::sansSerif(11));
    QPalette look = palette();
    look.setColor(QPalette::Window, Look::Silver);
    setPalette(look);
    setAutoFillBackground(true);
    move(192, 153);
    // Must hold what build() places: the label ends at x = 41 + 208 = 249 and the button at y = 67
    // + 25 = 92.
    setFixedSize(253, 94);
}

void TForm5::setVisible(bool visible)
{
    // Building comes before the base call because children added to a window already visible would
    // stay hidden until shown themselves. Hiding builds nothing.
    if (visible)
        buildControls();
    QWidget::setVisible(visible);
}

void TForm5::build()
{
    setWindowIcon(AppIcon::icon());

    Shape1 = new QWidget(this);
    Shape1->setGeometry(1, 27, 32, 32);
    QPalette square = Shape1->palette();
    square.setColor(QPalette::Window, ShapeColour);
    Shape1->setPalette(square);
    // A plain child widget leaves its background unpainted without this, and the palette colour
    // would not show.
    Shape1->setAutoFillBackground(true);

    // Created after the square, so it is drawn over it.
    Image1 = new QLabel(this);
    Image1->setGeometry(1, 27, 32, 32);
    Image1->setPixmap(AppIcon::pixmap());
    Image1->setAttribute(Qt::WA_TranslucentBackground);

    Label1 = new QLabel(this);
    Label1->setGeometry(41, 36, 208, 16);

    Button1 = new QPushButton(this);
    Button1->setGeometry(1, 67, 75, 25);
    Button1->setAutoDefault(false);
    ErrorBoundary::connectGuarded(Button1.get(), &QPushButton::clicked, this, [this] { Button1Click(); });
    // The label and the button are created without text; retranslate() is the one place that sets
    // it.
    retranslate();
}

void TForm5::retranslate()
{
    setWindowTitle(tr("O programie"));
    // Touching Label1 or Button1 below would build the controls, so a language change before the
    // first showing stops at the title.
    if (!controlsBuilt())
        return;
    Label1->setText(authorsLine());
    Button1->setText(tr("OK"));
}

void TForm5::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

QString TForm5::authorsLine()
{
    return tr("Kinetar %1 — zespół Kinetar, 2026").arg(QLatin1String(KINETAR_VERSION));
}

void TForm5::Button1Click()
{
    // Hides the window without destroying it, so the built controls serve the next showing.
    hide();
}

void TForm5::keyPressEvent(QKeyEvent* event)
{
    // "OK" takes neither key itself (it is no default button), so they come
    // here wherever the focus is.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    // Enter on the numeric keypad carries KeypadModifier, which the mask drops, so it closes the
    // window too. Ctrl+Return keeps its modifier, becomes Key_unknown and goes to the base class.
    switch (plain ? event->key() : Qt::Key_unknown) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        ErrorBoundary::guard([this] { Button1Click(); });
        event->accept();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}
