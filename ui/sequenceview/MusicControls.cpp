// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/sequenceview/MusicControls.h"

#include "editor/Config.h"
#include "editor/MusicTrack.h"
#include "ui/sequenceview/BeatGridLayer.h"
#include "ui/sequenceview/SequenceChart.h"
#include "ui/sequenceview/StepListModel.h"
#include "ui/shared/ErrorBoundary.h"
#include "ui/shared/NumberLocale.h"

#include <QAction>
#include <QActionGroup>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>

#include <cmath>

namespace {

// The one local file of a drag, if it carries exactly one.
QString droppedFile(const QMimeData* data)
{
    if (data == nullptr || !data->hasUrls() || data->urls().size() != 1 || !data->urls().front().isLocalFile())
        return {};
    return data->urls().front().toLocalFile();
}

} // namespace

// The actions are made without text and setTexts() names them, so that retranslate() can name them
// again. The closing follow() needs the actions and the label in place, and brings them to the
// state the track already has.
MusicControls::MusicControls(MusicTrack& music, SequenceChart& chart, StepListModel& steps, QWidget& window)
    : QObject(&window)
    , m_music(music)
    , m_chart(chart)
    , m_steps(steps)
    , m_window(window)
{
    menu = new QMenu(&window);
    const auto make = [&](const std::function<void()>& run) {
        auto* action = menu->addAction(QString());
        connect(action, &QAction::triggered, this, [run] { ErrorBoundary::guard(run); });
        return action;
    };
    wczytaj = make([this] { chooseFile(); });
    usun = make([this] { m_music.remove(); });
    menu->addSeparator();
    tempo = make([this] { typeTempo(); });
    doubled = make([this] { m_music.doubleTempo(); });
    halved = make([this] { m_music.halveTempo(); });
    tapTempo = make([this] { tap(); });
    tapTempo->setShortcut(QKeySequence(Qt::Key_T));
    tapTempo->setShortcutContext(Qt::WindowShortcut);
    // Added to the window itself as well, so that T works there without the menu being open.
    window.addAction(tapTempo);
    menu->addSeparator();
    m_unitsMenu = menu->addMenu(QString());
    m_units = new QActionGroup(this);
    // `triggered` comes from the user's choice and not from setChecked(), so follow() can tick the
    // current unit without setting it on the track again.
    const auto unit = [&](StepUnit value) {
        auto* action = m_unitsMenu->addAction(QString());
        action->setCheckable(true);
        m_units->addAction(action);
        connect(action, &QAction::triggered, this, [this, value] { m_music.setUnit(value); });
        return action;
    };
    unitBeat = unit(StepUnit::Beat);
    unitHalfBeat = unit(StepUnit::HalfBeat);
    unitHalfSecond = unit(StepUnit::HalfSecond);
    // How the song sounds when the rehearsal plays slower than life.
    mutedWhenSlow = menu->addAction(QString());
    mutedWhenSlow->setCheckable(true);
    // Set before `toggled` is connected, so that reading the setting does not write it back.
    mutedWhenSlow->setChecked(Config::instance().get(Config::MusicMutedWhenSlow));
    connect(mutedWhenSlow, &QAction::toggled, this, [](bool muted) {
        ErrorBoundary::guard([muted] { Config::instance().set(Config::MusicMutedWhenSlow, muted); });
    });

    label = new QLabel(&window);
    // With its width hint ignored, a long song name cannot force the window to grow.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    window.setAcceptDrops(true);
    window.installEventFilter(this);
    m_chartArea = m_chart.viewport();
    m_chartArea->installEventFilter(this);
    m_chart.setMusic(&m_music);
    setTexts();

    connect(&m_music, &MusicTrack::changed, this, [this] { follow(); });
    connect(&m_music, &MusicTrack::progressed, this,
        [this](int percent) { label->setText(tr("Muzyka: wczytywanie %1 %").arg(percent)); });
    connect(&m_music, &MusicTrack::loadFailed, this, [this](const QString& message) {
        follow();
        QMessageBox::warning(&m_window, tr("Muzyka"), message);
    });
    follow();
}

void MusicControls::retranslate()
{
    setTexts();
    // A song's progress tells its own words at its next step.
    if (!m_music.isLoading())
        follow();
}

void MusicControls::setTexts()
{
    menu->setTitle(tr("&Muzyka"));
    wczytaj->setText(tr("Wczytaj…"));
    usun->setText(tr("Usuń muzykę"));
    tempo->setText(tr("Tempo…"));
    doubled->setText(tr("Tempo ×2"));
    halved->setText(tr("Tempo ÷2"));
    tapTempo->setText(tr("Wystukaj tempo"));
    m_unitsMenu->setTitle(tr("Jednostka czasu"));
    unitBeat->setText(tr("1 uderzenie"));
    unitHalfBeat->setText(tr("½ uderzenia"));
    unitHalfSecond->setText(tr("0,5 s (jak START)"));
    mutedWhenSlow->setText(tr("Wycisz muzykę poniżej 100 %"));
}

// Reads the track's whole state again rather than what changed, so one call serves a new song, a
// new tempo, a failed load and a change of language alike.
void MusicControls::follow()
{
    const std::optional<BeatGrid> grid = m_music.grid();
    // Without a grid there is nothing to double, halve or count in beats. Typing a tempo stays
    // open, as it needs no earlier one, and the half-second unit is not in the list because it
    // needs no beat.
    for (QAction* action : { tempo, doubled, halved, unitBeat, unitHalfBeat })
        action->setEnabled(grid.has_value() || action == tempo);
    usun->setEnabled(!m_music.fileName().isEmpty() || grid.has_value() || m_music.isLoading());
    switch (m_music.unit()) {
    case StepUnit::Beat:
        unitBeat->setChecked(true);
        break;
    case StepUnit::HalfBeat:
        unitHalfBeat->setChecked(true);
        break;
    case StepUnit::HalfSecond:
        unitHalfSecond->setChecked(true);
        break;
    }
    const QLocale numbers = NumberLocale::current();
    QString text;
    // A song.ogg at 120 beats a minute gives "Muzyka: song.ogg · 120.00 BPM", with the decimal
    // sign of the locale. A tempo without a song stands alone, and with neither the label is
    // empty.
    if (!m_music.fileName().isEmpty())
        text = tr("Muzyka: %1").arg(QFileInfo(m_music.fileName()).fileName());
    if (grid)
        text += (text.isEmpty() ? QString() : QStringLiteral(" · "))
            + QStringLiteral("%1 BPM").arg(numbers.toString(grid->bpm(), 'f', 2));
    label->setText(text);
    label->setToolTip(text);
    m_chart.setSecondsPerTick(m_music.tickSeconds());
    m_steps.setTiming(m_music.tickSeconds(), m_music.ticksPerBeat());
    m_chart.musicChanged();
}

void MusicControls::chooseFile()
{
    const QString fileName = QFileDialog::getOpenFileName(&m_window, tr("Wczytaj muzykę"), QString(), tr(Filter));
    if (!fileName.isEmpty())
        load(fileName);
}

void MusicControls::load(const QString& fileName)
{
    m_music.load(fileName);
    usun->setEnabled(true);
    label->setText(tr("Muzyka: wczytywanie %1 %").arg(0));
}

// Starts from the tempo in use, or 120 without one, and the dialog itself keeps the value within
// the grid's limits. Cancelling leaves the track as it was.
void MusicControls::typeTempo()
{
    const std::optional<BeatGrid> grid = m_music.grid();
    bool ok = false;
    const double bpm = QInputDialog::getDouble(&m_window, tr("Tempo"), tr("Uderzenia na minutę (BPM):"),
        grid ? grid->bpm() : 120.0, BeatGrid::LowestTempo, BeatGrid::HighestTempo, 2, &ok);
    if (ok)
        m_music.setBpm(bpm);
}

void MusicControls::tap(std::optional<double> seconds)
{
    // Started once and not restarted here, so that the taps are measured on one time line:
    // 1,500,000,000 ns after the start is 1.5 s.
    if (!m_tapClock.isValid())
        m_tapClock.start();
    const double now = seconds ? *seconds : static_cast<double>(m_tapClock.nsecsElapsed()) / 1e9;
    const std::size_t taps = m_music.tap(now);
    if (taps < TapTempo::LeastTaps)
        label->setText(tr("Stukanie tempa: %1 z %2").arg(taps).arg(TapTempo::LeastTaps));
}

bool MusicControls::eventFilter(QObject* watched, QEvent* event)
{
    // If a handler throws and guard() absorbs it, this is still false and the event goes its usual
    // way. True keeps the event from the watched widget.
    bool taken = false;
    ErrorBoundary::guard([&] {
        if (watched == &m_window)
            taken = dropEvent(event);
        else if (watched == m_chartArea)
            taken = chartEvent(event);
    });
    return taken || QObject::eventFilter(watched, event);
}

bool MusicControls::dropEvent(QEvent* event)
{
    switch (event->type()) {
    // Qt delivers a drop only where the drag before it was accepted. An enter event is a kind of
    // move event, so one cast serves both.
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (droppedFile(drag->mimeData()).isEmpty())
            return false;
        drag->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QString fileName = droppedFile(drop->mimeData());
        if (fileName.isEmpty())
            return false;
        drop->acceptProposedAction();
        load(fileName);
        return true;
    }
    default:
        return false;
    }
}

// The first beat's line taken and dragged moves the whole grid with it.
bool MusicControls::chartEvent(QEvent* event)
{
    const std::optional<BeatGrid> grid = m_music.grid();
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* press = static_cast<QMouseEvent*>(event);
        double x = 0;
        // The order matters: the grid is tested before the layer is asked, and firstBeatX() fills
        // `x` before the distance is measured. With the line at 200, a press at 203.5 takes it and
        // one at 205 does not. Whatever hitAt() finds there wins over the line, and the press is
        // passed on.
        if (press->button() != Qt::LeftButton || !grid || !m_chart.beatGrid()->firstBeatX(x)
            || std::abs(press->position().x() - x) > FirstBeatGrip || !m_chart.plotArea().contains(press->position())
            || m_chart.hitAt(press->position()))
            return false;
        m_dragX = press->position().x();
        m_dragFirstBeat = grid->firstBeat();
        m_chart.viewport()->setCursor(Qt::SizeHorCursor);
        return true;
    }
    case QEvent::MouseMove: {
        // A grid that goes away in mid-drag stops the moves, but the release below still ends the
        // drag, as it asks only for m_dragX.
        if (!m_dragX || !grid)
            return false;
        auto* move = static_cast<QMouseEvent*>(event);
        // Measured from the press, not from the last move, so that rounding does not pile up. With
        // 0.01 s a tick, 50 ticks to the right take a first beat of 1.2 s to 1.7 s.
        const double ticks = m_chart.tickAtX(move->position().x()) - m_chart.tickAtX(*m_dragX);
        m_music.moveFirstBeat(m_dragFirstBeat + ticks * m_music.tickSeconds());
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (!m_dragX)
            return false;
        m_dragX.reset();
        m_chart.viewport()->unsetCursor();
        return true;
    default:
        return false;
    }
}
