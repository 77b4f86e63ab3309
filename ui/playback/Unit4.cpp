// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/playback/Unit4.h"

#include "editor/PlaybackControl.h"
#include "editor/Rehearsal.h"
#include "ui/shared/AutoLabel.h"
#include "ui/shared/ErrorBoundary.h"
#include "ui/shared/Look.h"
#include "ui/shared/WindowFrames.h"

#include <QPushButton>

namespace {

constexpr QPoint WindowPosition { 101, 285 };
constexpr QSize ClientSize { 252, 92 };

// The font is set before fitText, so the fit is made with the label already at size 19.
AutoLabel* makeLabel(QWidget* parent, const QString& text, const QRect& place, Qt::Alignment alignment)
{
    auto* label = new AutoLabel(parent, text, place, alignment);
    label->setFont(Look::sansSerif(19));
    QPalette look = label->palette();
    look.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(look);
    label->fitText();
    return label;
}

// All buttons share one row. Callers step left by 60 while the width is 61, so neighbours overlap
// by one pixel: the first covers x 2 to 62 and the second starts at 62.
QPushButton* makeButton(QWidget* parent, const QString& caption, int left)
{
    auto* button = new QPushButton(caption, parent);
    button->setGeometry(left, 43, 61, 42);
    button->setAutoDefault(false);
    return button;
}

} // namespace

TForm4::TForm4(PlaybackControl& playback, const Rehearsal& rehearsal)
    : QWidget(nullptr, WindowFrames::FixedWindow)
    , m_playback(playback)
    , m_rehearsal(rehearsal)
{
    // No control exists yet at this point, so this call sets just the title; createControls calls
    // it again for the captions.
    retranslate();
    setFont(Look::sansSerif(10));
    // Closing this window must not keep the program alive, nor end it.
    setAttribute(Qt::WA_QuitOnClose, false);
    setFixedSize(ClientSize);
    move(WindowPosition);
}

TForm4::~TForm4() = default;

void TForm4::setVisible(bool visible)
{
    // Controls are made before QWidget shows the window, so it never appears empty. Hiding builds
    // nothing.
    if (visible)
        buildControls();
    QWidget::setVisible(visible);
}

void TForm4::build()
{
    createControls();
    connectHandlers();
}

void TForm4::createControls()
{
    // Captions start empty and are filled by retranslate below, which keeps the translated texts
    // in one place. label2 instead takes the current step text, because stepTextChanged reports
    // later changes only.
    Label1 = makeLabel(this, QString(), { 12, 6, 65, 24 }, Qt::AlignLeft);
    label2 = makeLabel(this, m_playback.stepText(), { 88, 6, 47, 24 }, Qt::AlignRight);
    label2->setBackground(Look::Yellow);
    Button1 = makeButton(this, QString(), 2);
    Button2 = makeButton(this, QString(), 62);
    Button3 = makeButton(this, QString(), 122);
    Button4 = makeButton(this, QString(), 182);
    retranslate();
}

void TForm4::retranslate()
{
    setWindowTitle(tr("Wykonanie sekwencji"));
    // A language change can arrive before the first showing, when there are no labels or buttons
    // to write to.
    if (!controlsBuilt())
        return;
    Label1->setCaption(tr("Krok nr "));
    Button1->setText(tr("start"));
    Button2->setText(tr("stop"));
    Button3->setText(tr("reset"));
    Button4->setText(tr("zamknij"));
}

void TForm4::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void TForm4::connectHandlers()
{
    using ErrorBoundary::connectGuarded;
    // The lambdas capture the PlaybackControl that p refers to, not the local name, so they stay
    // valid after this method returns.
    PlaybackControl& p = m_playback;
    connectGuarded(Button1.get(), &QPushButton::clicked, this, [&p] { p.Button1Click(); });
    connectGuarded(Button2.get(), &QPushButton::clicked, this, [&p] { p.Button2Click(); });
    connectGuarded(Button3.get(), &QPushButton::clicked, this, [&p] { p.Button3Click(); });
    connectGuarded(Button4.get(), &QPushButton::clicked, this, [this] { Button4Click(); });
    connect(&m_playback, &PlaybackControl::stepTextChanged, label2.get(), &AutoLabel::setCaption);
    connect(&m_rehearsal, &Rehearsal::runningChanged, this, [this] { followRehearsal(); });
    // runningChanged tells of changes only; this call covers a rehearsal already running when the
    // controls are built.
    followRehearsal();
}

void TForm4::followRehearsal()
{
    const bool free = !m_rehearsal.isRunning();
    // Button4 is left out, so the window can still be hidden during a rehearsal.
    for (QPushButton* button : { Button1.get(), Button2.get(), Button3.get() })
        button->setEnabled(free);
}

// "zamknij": only hides; a running playback goes on.
void TForm4::Button4Click()
{
    hide();
}
