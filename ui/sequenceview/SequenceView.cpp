// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/sequenceview/SequenceView.h"

#include "editor/Config.h"
#include "editor/EditHistory.h"
#include "editor/MirrorPairs.h"
#include "editor/MusicTrack.h"
#include "editor/PlaybackControl.h"
#include "editor/ProfileInUse.h"
#include "editor/Rehearsal.h"
#include "editor/SequenceDocument.h"
#include "editor/SequenceEditor.h"
#include "editor/SequenceRun.h"
#include "editor/ServoGuard.h"
#include "editor/Transport.h"
#include "link/CommandFrame.h"
#include "playback/Trajectory.h"
#include "ui/sequenceview/ClipboardReader.h"
#include "ui/sequenceview/MusicControls.h"
#include "ui/sequenceview/PoseList.h"
#include "ui/sequenceview/PosePanel.h"
#include "ui/sequenceview/PosePicture.h"
#include "ui/sequenceview/RehearsalControls.h"
#include "ui/sequenceview/SequenceChart.h"
#include "ui/sequenceview/StepListModel.h"
#include "ui/sequenceview/StepListView.h"
#include "ui/sequenceview/StepValueDelegate.h"
#include "ui/shared/ErrorBoundary.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr QSize FirstSize { 1000, 680 };

QIcon swatch(const QColor& colour)
{
    QPixmap square(12, 12);
    square.fill(colour);
    return QIcon(square);
}

// Qt's toolbar shows what does not fit in a menu behind its arrow button,
// which takes no focus of its own.
void keyboardReachesOverflow(QToolBar& bar)
{
    for (auto* button : bar.findChildren<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")))
        button->setFocusPolicy(Qt::TabFocus);
}

} // namespace

SequenceView::SequenceView(SequenceEditor& editor, EditHistory& history, PlaybackControl& playback,
    Rehearsal& rehearsal, SequenceRun& run, Transport& transport)
    : QWidget(nullptr, Qt::Window)
    , m_editor(editor)
    , m_history(history)
    , m_playback(playback)
    , m_rehearsal(rehearsal)
    , m_run(run)
    , m_transport(transport)
{
    // Closing this window must not keep the program alive, nor end it.
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(FirstSize);
    // The title follows the document even while the window is hidden or not built.
    connect(&m_editor.document(), &SequenceDocument::changed, this, [this](const SequenceChange& change) {
        if (change.kind == SequenceChange::Kind::Document)
            showDocument();
    });
    showDocument();
    createActions();
}

void SequenceView::createActions()
{
    const auto make
        = [this](const char* text, const QList<QKeySequence>& keys, const char* tip, std::function<void()> handler) {
              auto* action = new QAction(this);
              action->setShortcuts(keys);
              m_actionTexts.push_back({ action, text, tip, keys.isEmpty() ? QKeySequence() : keys.front(), false });
              addAction(action); // its key works anywhere in this window
              connect(action, &QAction::triggered, this, [this, handler] {
                  if (isBuilt())
                      ErrorBoundary::guard(handler);
              });
              return action;
          };
    const auto list = [this](const std::function<StepSelection()>& command) {
        return [this, command] { runListCommand(command); };
    };
    EditHistory& h = m_history;
    wstawKrok = make(QT_TR_NOOP("Wstaw krok"), { QKeySequence(Qt::Key_Insert) },
        QT_TR_NOOP("Nowy krok z suwakami przed zaznaczonym"), list([this, &h] {
            // From the pose panel: a copy of the pose it shows, the focused step's.
            if (posePanel && posePanel->isAncestorOf(QApplication::focusWidget()) && focusedRow() >= 0)
                return h.insertStep(focusedRow(), m_editor.step(focusedRow()));
            return h.insertStep(focusedRow() < 0 ? m_editor.document().rowCount() : focusedRow());
        }));
    zapiszSuwaki = make(QT_TR_NOOP("Zapisz suwaki w kroku"),
        { QKeySequence(Qt::CTRL | Qt::Key_Return),
            QKeySequence(Qt::ControlModifier | Qt::KeypadModifier | Qt::Key_Enter) },
        QT_TR_NOOP("Suwaki do zaznaczonego kroku"), list([this, &h] {
            if (focusedRow() < 0)
                return StepSelection { {}, m_editor.CurrentStep() };
            return h.storeSliders(focusedRow());
        }));
    powiel = make(QT_TR_NOOP("Powiel"), { QKeySequence(Qt::CTRL | Qt::Key_D) },
        QT_TR_NOOP("Kopie zaznaczonych kroków za nimi"), list([this, &h] { return h.duplicateSteps(selectedRows()); }));
    usun = make(QT_TR_NOOP("Usuń"), { QKeySequence(Qt::Key_Delete) }, QT_TR_NOOP("Usuwa zaznaczone kroki"),
        list([this, &h] { return h.removeSteps(selectedRows()); }));
    wGore = make(QT_TR_NOOP("W górę"), { QKeySequence(Qt::ALT | Qt::Key_Up) },
        QT_TR_NOOP("Zaznaczone kroki o jeden wyżej"),
        list([this, &h] { return h.moveSteps(selectedRows(), -1, focusedRow()); }));
    wDol = make(QT_TR_NOOP("W dół"), { QKeySequence(Qt::ALT | Qt::Key_Down) },
        QT_TR_NOOP("Zaznaczone kroki o jeden niżej"),
        list([this, &h] { return h.moveSteps(selectedRows(), 1, focusedRow()); }));
    kopiuj = make(QT_TR_NOOP("Kopiuj"), { QKeySequence(Qt::CTRL | Qt::Key_C) },
        QT_TR_NOOP("Zaznaczone kroki do schowka"), [this] { copyToClipboard(); });
    wytnij = make(QT_TR_NOOP("Wytnij"), { QKeySequence(Qt::CTRL | Qt::Key_X) },
        QT_TR_NOOP("Zaznaczone kroki do schowka i z sekwencji"), list([this, &h] {
            const std::vector<int> rows = selectedRows();
            if (rows.empty())
                return StepSelection { {}, m_editor.CurrentStep() };
            // Refused whole: the clipboard takes the steps only once they can go.
            const QByteArray text = m_editor.document().copySteps(rows);
            const StepSelection selection = h.cutSteps(rows);
            QGuiApplication::clipboard()->setText(QString::fromLatin1(text));
            return selection;
        }));
    m_clipboard = new ClipboardReader(PasteLimit, this);
    wklej = make(QT_TR_NOOP("Wklej"), { QKeySequence(Qt::CTRL | Qt::Key_V) },
        QT_TR_NOOP("Kroki ze schowka przed zaznaczonym"), [this] { paste(false); });
    // After the last step too, where "Wklej" cannot reach.
    robotFollows = new QAction(this);
    robotFollows->setCheckable(true);
    m_actionTexts.push_back(
        { robotFollows, QT_TR_NOOP("Robot podąża"), QT_TR_NOOP("Robot dostaje pozę przeciąganego kroku"), {}, false });
    robotFollows->setChecked(Config::instance().get(Config::RobotFollows));
    connect(robotFollows, &QAction::toggled, this, [](bool on) { Config::instance().set(Config::RobotFollows, on); });
    wklejZa = make(QT_TR_NOOP("Wklej za"), { QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V) },
        QT_TR_NOOP("Kroki ze schowka za zaznaczonym"), [this] { paste(true); });
    createProfileActions();
    retranslate();
}

// Each action's text and tooltip from its Polish source, in the language now
// chosen; the tooltip names the action's first key.
void SequenceView::retranslateActions()
{
    for (const ActionText& entry : m_actionTexts) {
        entry.action->setText(tr(entry.text));
        const QString tip = tr(entry.tip);
        const QString told = entry.key.isEmpty()
            ? tip
            : tip + QStringLiteral(" (") + entry.key.toString(QKeySequence::NativeText) + u')';
        if (entry.profileCommand)
            entry.action->setStatusTip(told);
        else
            entry.action->setToolTip(told);
    }
    followProfileActions();
}

void SequenceView::shareActions(QAction* undo, QAction* redo, const QList<QAction*>& others)
{
    m_undo = undo;
    m_redo = redo;
    addActions({ undo, redo });
    addActions(others);
    if (edycjaMenu)
        buildMenus();
}

// "Przebieg sekwencji — taniec.seq", with "*" after it while there is unsaved
// work; a new sequence with nothing to save has the caption alone.
void SequenceView::showDocument()
{
    const QString name = m_editor.text(EditorText::ProgramName).trimmed();
    if (!m_editor.isModified() && name == QStringLiteral("nowy")) {
        setWindowTitle(tr(Caption));
    } else {
        // "[*]" is where Qt puts the mark; one in the name itself is doubled to stay text.
        setWindowTitle(tr(Caption) + QStringLiteral(" — ")
            + QString(name).replace(QStringLiteral("[*]"), QStringLiteral("[*][*]")) + QStringLiteral("[*]"));
    }
    setWindowModified(m_editor.isModified());
}

SequenceView::~SequenceView()
{
    // The list and the chart read the trajectory: they go first.
    delete splitter;
    delete steps;
}

void SequenceView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!isBuilt()) {
        build();
    } else {
        restoreSplitter();
        if (m_stale)
            refresh();
    }
}

void SequenceView::setVisible(bool visible)
{
    QWidget::setVisible(visible);
    if (visible && stepList)
        stepList->setFocus(Qt::OtherFocusReason);
}

void SequenceView::build()
{
    m_trajectory = &m_run.trajectory();

    totalLabel = new QLabel(this);
    fitButton = new QPushButton(this);
    fitButton->setAutoDefault(false);
    auto* top = new QHBoxLayout;
    for (int channel = 0; channel < ServoCount; ++channel) {
        auto* box = new QCheckBox(QString(QChar(u'A' + channel)), this);
        box->setIcon(swatch(SequenceChart::channelColour(channel)));
        box->setChecked(true);
        legend[static_cast<std::size_t>(channel)] = box;
        top->addWidget(box);
    }

    splitter = new QSplitter(Qt::Vertical, this);
    chart = new SequenceChart(*m_trajectory, splitter);
    chart->setMinimumHeight(160);
    steps = new StepListModel(m_editor, *m_trajectory, this);
    steps->setLargestChange([this] { return m_rehearsal.limits().maxChange; });
    connect(&m_rehearsal, &Rehearsal::limitsChanged, steps, &StepListModel::largestChangeChanged);
    if (m_profile)
        followProfileInList();
    // The list and the pose panel side by side under the curves.
    listSplitter = new QSplitter(Qt::Horizontal, splitter);
    stepList = new StepListView(listSplitter);
    stepList->setModel(steps);
    stepList->setSelectionBehavior(QAbstractItemView::SelectRows);
    stepList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    stepList->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    // A typed value goes through the model to the history, for the selected
    // rows when the edited one is among them, else for that row alone.
    steps->setHistory(
        &m_history,
        [this](int row) {
            std::vector<int> rows = selectedRows();
            if (std::find(rows.begin(), rows.end(), row) == rows.end())
                rows = { row };
            return rows;
        },
        // The editor is closing: the selection is set once it has.
        [this](
            const StepSelection& selection) { QTimer::singleShot(0, this, [this, selection] { select(selection); }); });
    stepList->setItemDelegate(new StepValueDelegate(stepList));
    stepList->nudge = [this](int by) { nudgeFocusedField(by); };
    stepList->setContextMenuPolicy(Qt::ActionsContextMenu);
    stepList->addActions({ wstawKrok, zapiszSuwaki, powiel, usun, wGore, wDol, kopiuj, wytnij, wklej, wklejZa });
    stepList->verticalHeader()->hide();
    // Fixed widths: sizing to contents would read all 1024 rows.
    stepList->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    stepList->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    stepList->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    stepList->horizontalHeader()->setDefaultSectionSize(fontMetrics().horizontalAdvance(QStringLiteral("655350")));
    stepList->horizontalHeader()->setStretchLastSection(true);
    for (const int column : { StepListModel::TicksColumn, StepListModel::LengthColumn, StepListModel::StartColumn })
        stepList->setColumnWidth(column, fontMetrics().horizontalAdvance(QStringLiteral("Początek [s]0000")));
    // "Zmiana" is wider than its numbers.
    stepList->setColumnWidth(
        StepListModel::ChangeColumn, fontMetrics().horizontalAdvance(QStringLiteral("Zmiana0000")));
    posePanel = new PosePanel(
        [this](int field, int value, int drag) { ErrorBoundary::guard([&] { editPose(field, value, drag); }); },
        [this](bool dragging) { ErrorBoundary::guard([&] { poseDragged(dragging); }); });
    // Scrolled where the window is too low for its nine rows, so that the
    // curves keep their room.
    auto* poseScroll = new QScrollArea(listSplitter);
    poseScroll->setWidget(posePanel);
    poseScroll->setWidgetResizable(true);
    poseScroll->setFrameShape(QFrame::NoFrame);
    poseScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    poseScroll->setMinimumWidth(posePanel->minimumSizeHint().width());
    // The picture beside the panel, in a splitter of their own; "Pozy" in a
    // column of its own beside them.
    poseSplitter = new QSplitter(Qt::Horizontal, listSplitter);
    poseSplitter->addWidget(poseScroll);
    posePicture = new PosePicture(poseSplitter);
    poseSplitter->addWidget(posePicture);
    poseSplitter->setStretchFactor(0, 1);
    poseSplitter->setStretchFactor(1, 1);
    poseList = new PoseList(zapiszPoze, wstawPoze, nalozPoze, listSplitter);
    connect(poseList, &PoseList::choiceChanged, this, &SequenceView::followProfileActions);
    poseList->showProfile(robotProfile());
    listSplitter->addWidget(stepList);
    listSplitter->addWidget(poseSplitter);
    listSplitter->addWidget(poseList);
    listSplitter->setStretchFactor(0, 3);
    listSplitter->setStretchFactor(1, 1);
    listSplitter->setStretchFactor(2, 1);
    // Until the user moves them: the list half, the panel and the picture
    // two sixths, "Pozy" the rest (the list's columns would take it all).
    listSplitter->setSizes({ 3000, 2000, 1000 });
    poseSplitter->setSizes({ 1000, 1000 });
    splitter->addWidget(chart);
    splitter->addWidget(listSplitter);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);

    hoverLabel = new QLabel(this);
    hoverLabel->setTextFormat(Qt::PlainText);
    hoverLabel->setMinimumHeight(fontMetrics().height());
    // The readout is cut rather than widening the window.
    hoverLabel->setMinimumWidth(1);

    transport = new RehearsalControls(
        m_rehearsal, m_playback, *this, [this] { return focusedStep(); }, [this] { return selectedSteps(); });

    toolBar = new QToolBar(this);
    toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    toolBar->setIconSize(QSize(16, 16));
    toolBar->addActions({ wstawKrok, powiel, usun, wGore, wDol });
    toolBar->addSeparator();
    toolBar->addAction(robotFollows);
    top->insertWidget(0, toolBar, 1);
    top->insertStretch(1);
    // A narrow window (1024 px beside the main window) keeps what does not
    // fit behind each toolbar's arrow, which Tab reaches as the rest.
    for (QToolBar* bar : { toolBar, transport->toolBar })
        keyboardReachesOverflow(*bar);
    // Two rows, each narrower than 640 px at its least: the transport with
    // the length and "Całość", the list's commands with the legend.
    auto* transportRow = new QHBoxLayout;
    transportRow->addWidget(transport->toolBar, 1);
    transportRow->addStretch();
    transportRow->addWidget(totalLabel);
    transportRow->addSpacing(12);
    transportRow->addWidget(fitButton);

    menuBar = new QMenuBar(this);
    edycjaMenu = menuBar->addMenu(QString());
    edycjaMenu->setToolTipsVisible(true); // a disabled side command says why
    widokMenu = menuBar->addMenu(QString());
    retranslateView();
    buildMenus();

    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menuBar);
    layout->addLayout(transportRow);
    layout->addLayout(top);
    layout->addWidget(splitter, 1);
    layout->addWidget(hoverLabel);

    followEditor();
    followPictureSource();
    showChannelNames();
    refresh();
    followCurrentStep();
    restoreSplitter();
    m_musicRow = transportRow;
    buildMusic();
}

void SequenceView::followMusic(MusicTrack& music)
{
    m_music = &music;
    if (isBuilt())
        buildMusic();
}

void SequenceView::buildMusic()
{
    if (m_music == nullptr || music != nullptr)
        return;
    music = new MusicControls(*m_music, *chart, *steps, *this);
    connect(m_music, &MusicTrack::changed, this, [this] { refresh(); }); // the length in the unit's seconds
    widokMenu->addMenu(music->menu);
    // After the transport's stretch, taking only the room the row has left,
    // so the window stays as narrow as it was.
    m_musicRow->insertWidget(2, music->label, 1);
}

// The legend, the hover readout and the pose panel name the channels as the
// profile does; the step list's headings follow it on their own.
void SequenceView::showChannelNames()
{
    const RobotProfile& profile = robotProfile();
    for (int channel = 0; channel < ServoCount; ++channel) {
        QCheckBox* box = legend[static_cast<std::size_t>(channel)];
        box->setText(profile.channelTitle(channel));
        box->setToolTip(tr("Serwo %1: krzywa widoczna lub ukryta").arg(profile.channelTitle(channel)));
    }
    chart->setChannelNames(profile.channelNames());
    posePanel->setChannelNames(profile.channelNames());
}

void SequenceView::followProfile(const ProfileInUse& profile)
{
    m_profile = &profile;
    connect(m_profile, &ProfileInUse::changed, this, [this] {
        if (poseList)
            poseList->showProfile(robotProfile());
        if (isBuilt())
            showChannelNames();
        followProfileActions();
    });
    followProfileActions();
    if (steps)
        followProfileInList();
    if (posePicture)
        followProfileInPicture();
}

void SequenceView::followProfileInPicture()
{
    posePicture->setProfile(m_profile->profile());
    connect(m_profile, &ProfileInUse::changed, posePicture, [this] { posePicture->setProfile(m_profile->profile()); });
}

void SequenceView::followFrame(const CommandFrame& frame)
{
    m_frame = &frame;
}

// While the playback or a rehearsal plays: what the frame carries, as the
// robot reads it. Stopped: the playhead's pose where the rehearsal put it
// last, else the focused step's.
ServoPositions SequenceView::picturePose()
{
    if (m_frame && (m_playback.isPlaying() || m_rehearsal.isRunning())) {
        if (const std::optional<ServoPositions> sent = FramePositions(m_frame->OutFrame))
            return *sent;
    }
    if (m_pictureAtPlayhead && m_rehearsal.playhead())
        return m_trajectory->poseAt(*m_rehearsal.playhead()); // the same run, as the curves draw it
    ServoPositions pose {};
    const int row = focusedStep();
    if (row >= 0 && row < m_editor.document().rowCount())
        std::copy(std::begin(m_editor.step(row).Servo), std::end(m_editor.step(row).Servo), pose.begin());
    return pose;
}

void SequenceView::followPictureSource()
{
    posePicture->setSource([this] { return picturePose(); });
    if (m_profile)
        followProfileInPicture();
    const auto follow = [this] { posePicture->follow(); };
    connect(&m_playback, &PlaybackControl::ticked, posePicture, follow);
    connect(&m_playback, &PlaybackControl::playingChanged, posePicture, follow);
    connect(&m_rehearsal, &Rehearsal::poseSent, posePicture, follow);
    connect(&m_rehearsal, &Rehearsal::playheadMoved, posePicture, [this] {
        m_pictureAtPlayhead = true;
        posePicture->follow();
    });
    connect(&m_rehearsal, &Rehearsal::runningChanged, posePicture, follow);
}

void SequenceView::followProfileInList()
{
    steps->setChannelName(
        [this](int channel) { return m_profile->profile().channels[static_cast<std::size_t>(channel)].name; });
    connect(m_profile, &ProfileInUse::changed, steps, &StepListModel::channelNamesChanged);
    steps->channelNamesChanged();
}

void SequenceView::restoreSplitter()
{
    const Config& config = Config::instance();
    if (const QByteArray state = config.get(Config::SequenceViewSplitter); !state.isEmpty())
        splitter->restoreState(state);
    if (const QByteArray state = config.get(Config::SequenceViewListSplitter); !state.isEmpty())
        listSplitter->restoreState(state);
    if (const QByteArray state = config.get(Config::SequenceViewPoseSplitter); !state.isEmpty())
        poseSplitter->restoreState(state);
}

void SequenceView::hideEvent(QHideEvent* event)
{
    if (splitter) {
        Config::instance().set(Config::SequenceViewSplitter, splitter->saveState());
        Config::instance().set(Config::SequenceViewListSplitter, listSplitter->saveState());
        Config::instance().set(Config::SequenceViewPoseSplitter, poseSplitter->saveState());
    }
    QWidget::hideEvent(event);
}

void SequenceView::retranslate()
{
    showDocument();
    retranslateActions();
    if (isBuilt())
        retranslateView();
}

// The built view's own texts; its parts that are widgets follow the change
// themselves.
void SequenceView::retranslateView()
{
    edycjaMenu->setTitle(tr("&Edycja"));
    widokMenu->setTitle(tr("&Widok"));
    fitButton->setText(tr("Całość"));
    fitButton->setToolTip(tr("Cały przebieg w oknie (Home)"));
}

void SequenceView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        ErrorBoundary::guard([this] {
            retranslate();
            if (isBuilt()) {
                showChannelNames();
                steps->retranslate();
                transport->retranslate();
                if (music)
                    music->retranslate();
                refresh();
            }
        });
    QWidget::changeEvent(event);
}

void SequenceView::buildMenus()
{
    edycjaMenu->clear();
    if (m_undo && m_redo) {
        edycjaMenu->addActions({ m_undo, m_redo });
        edycjaMenu->addSeparator();
    }
    edycjaMenu->addActions({ wstawKrok, zapiszSuwaki, powiel, usun });
    edycjaMenu->addSeparator();
    edycjaMenu->addActions({ wGore, wDol });
    edycjaMenu->addSeparator();
    edycjaMenu->addActions({ kopiuj, wytnij, wklej, wklejZa });
    edycjaMenu->addSeparator();
    edycjaMenu->addActions({ odbij, kopiujLewa, kopiujPrawa, przesunPol });
    edycjaMenu->addSeparator();
    edycjaMenu->addActions({ zapiszPoze, wstawPoze, nalozPoze });
    edycjaMenu->addSeparator();
    edycjaMenu->addAction(robotFollows);
}

// The program's run hears of each change first (it was connected before
// any view), so the list reads the run as it will be; while the list takes
// in the rows, the row it loses or gains is no choice of the user's.
void SequenceView::followSequence()
{
    connect(&m_editor.document(), &SequenceDocument::changed, this, [this](const SequenceChange& change) {
        if (!change.changesSteps() && change.kind != SequenceChange::Kind::CurrentStep)
            return;
        {
            const QScopedValueRollback busy(m_settingRow, true);
            change.passRowsTo(*steps);
            if (change.kind == SequenceChange::Kind::CurrentStep)
                steps->cursorsChanged();
        }
        scheduleRefresh();
    });
}

void SequenceView::followEditor()
{
    followSequence();
    // The playhead has one writer, the transport: a playback, a rehearsal
    // and a scrub all move it there.
    connect(&m_transport, &Transport::positionChanged, this, [this](std::int64_t tick) { chart->setPlayhead(tick); });
    connect(&m_rehearsal, &Rehearsal::playheadMoved, this,
        [this] { steps->setPlayedStep(m_rehearsal.isRunning() ? m_rehearsal.stepAtPlayhead().value_or(-1) : -1); });
    connect(&m_rehearsal, &Rehearsal::runningChanged, this,
        [this](bool running) { steps->setPlayedStep(running ? m_rehearsal.stepAtPlayhead().value_or(-1) : -1); });
    connect(chart, &SequenceChart::playheadDragged, this,
        [this](std::int64_t tick) { ErrorBoundary::guard([&] { m_rehearsal.scrubTo(tick); }); });
    connect(chart, &SequenceChart::playheadReleased, this, [this] { m_rehearsal.endScrub(); });

    // The focused row is the editor's step, as the step slider would set it.
    connect(
        stepList->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& current) {
            if (!m_settingRow && current.isValid())
                ErrorBoundary::guard([&] { showFocusedStep(current.row()); });
            // Another step in the panel: its edits are another undo step.
            posePanel->endDrag();
            m_pictureAtPlayhead = false;
            showPose();
        });
    connect(fitButton, &QPushButton::clicked, chart, &SequenceChart::fitAll);
    connect(chart, &SequenceChart::hoverTextChanged, hoverLabel, &QLabel::setText);
    for (int channel = 0; channel < ServoCount; ++channel) {
        QCheckBox* box = legend[static_cast<std::size_t>(channel)];
        connect(
            box, &QCheckBox::toggled, chart, [this, channel](bool shown) { chart->setChannelShown(channel, shown); });
        // The channel chosen last wins where points overlap.
        connect(box, &QCheckBox::clicked, chart, [this, channel](bool shown) {
            if (shown)
                chart->setPreferredChannel(channel);
        });
    }
    connect(chart, &SequenceChart::stepPressed, this, [this](int step, Qt::KeyboardModifiers modifiers) {
        ErrorBoundary::guard([&] { selectFromChart(step, modifiers); });
    });
    connect(chart, &SequenceChart::pointDragStarted, this,
        [this](int step, int channel) { ErrorBoundary::guard([&] { startPointDrag(step, channel); }); });
    connect(chart, &SequenceChart::pointDragged, this,
        [this](int offset) { ErrorBoundary::guard([&] { dragPoints(offset); }); });
    connect(chart, &SequenceChart::pointDragEnded, this,
        [this](bool cancelled) { ErrorBoundary::guard([&] { endPointDrag(cancelled); }); });
    connect(chart, &SequenceChart::splitRequested, this,
        [this](std::int64_t tick) { ErrorBoundary::guard([&] { splitMoveAt(tick); }); });
    connect(chart, &SequenceChart::boundaryDragStarted, this,
        [this](int step) { ErrorBoundary::guard([&] { startBoundaryDrag(step); }); });
    connect(chart, &SequenceChart::boundaryDragged, this,
        [this](std::int64_t tick) { ErrorBoundary::guard([&] { dragBoundary(tick); }); });
    connect(chart, &SequenceChart::boundaryDragEnded, this,
        [this](bool cancelled) { ErrorBoundary::guard([&] { endBoundaryDrag(cancelled); }); });
}

// A step picked on the curves is chosen as a click on its row chooses it:
// alone, Ctrl adds or takes it away, Shift takes the rows from the last one
// picked alone.
void SequenceView::selectFromChart(int step, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex index = steps->index(step, std::max(stepList->currentIndex().column(), 0));
    if (!index.isValid())
        return;
    QItemSelectionModel* model = stepList->selectionModel();
    if (modifiers & Qt::ShiftModifier) {
        const int anchor = m_chartAnchor >= 0 && m_chartAnchor < steps->rowCount() ? m_chartAnchor : focusedStep();
        const QItemSelection rows(steps->index(std::min(anchor, step), 0),
            steps->index(std::max(anchor, step), StepListModel::ColumnCount - 1));
        model->select(rows,
            (modifiers & Qt::ControlModifier) ? QItemSelectionModel::Select : QItemSelectionModel::ClearAndSelect);
        model->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    } else if (modifiers & Qt::ControlModifier) {
        model->setCurrentIndex(index, QItemSelectionModel::Toggle | QItemSelectionModel::Rows);
        m_chartAnchor = step;
    } else {
        const bool selected = model->isRowSelected(step, {});
        // A press on a step of a selection keeps it, so that all of it can be dragged.
        if (!selected)
            model->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        else
            model->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        m_chartAnchor = step;
    }
    stepList->scrollTo(index);
}

// The rows a dragged point moves: the selected ones when its step is among
// them, else its step alone.
void SequenceView::startPointDrag(int step, int channel)
{
    std::vector<int> rows = selectedRows();
    if (std::find(rows.begin(), rows.end(), step) == rows.end())
        rows = { step };
    PointDrag drag { rows, channel, step, {}, ++m_drags };
    m_pictureAtPlayhead = false;
    for (const int row : rows)
        drag.before.push_back(m_editor.step(row).Servo[channel]);
    m_pointDrag = std::move(drag);
    followDraggedStep(step);
}

// Every value moves by the same offset, each kept within 0..511 (a value a
// file brought beyond it goes no further out). A motion that changes no
// value (the pointer beyond the top) is no edit: one that wrote the same
// values again would leave the drag's later motions an undo step of their own.
void SequenceView::dragPoints(int offset)
{
    if (!m_pointDrag)
        return;
    std::vector<int> values;
    bool changes = false;
    for (std::size_t i = 0; i < m_pointDrag->before.size(); ++i) {
        const int before = m_pointDrag->before[i];
        values.push_back(
            std::clamp(before + offset, std::min(before, 0), std::max(before, ServoLimits::HighestPosition)));
        changes = changes || values.back() != m_editor.step(m_pointDrag->rows[i]).Servo[m_pointDrag->channel];
    }
    if (!changes)
        return;
    select(m_history.dragStepValues(
        m_pointDrag->rows, m_pointDrag->channel, values, m_pointDrag->focus, m_pointDrag->number));
    followDraggedStep(m_pointDrag->focus);
}

// How long the move into a step lasts follows its time as playback plays
// it: step 1 a second a unit, a later step after a moved one half a second
// (a jump, time 1, alike); after a jump a step lasts a second whatever its
// time, so its boundary does not follow the pointer.
void SequenceView::startBoundaryDrag(int step)
{
    const std::optional<Trajectory::Move> move = m_trajectory->moveInto(step);
    if (!move)
        return;
    const StepTable& table = m_editor.table();
    const bool afterJump = step > 1 && table.Steps[static_cast<std::size_t>(step - 1)].Time == 1;
    m_boundaryDrag = BoundaryDrag { step, table.Steps[static_cast<std::size_t>(step)].Time, move->start,
        step == 1 ? 20 : (afterJump ? 0 : 10), ++m_drags };
}

// The time whose move ends nearest the pointer, in whole units, 1..255.
void SequenceView::dragBoundary(std::int64_t tick)
{
    if (!m_boundaryDrag || m_boundaryDrag->ticksPerUnit <= 0)
        return;
    const double units
        = static_cast<double>(tick - m_boundaryDrag->start) / static_cast<double>(m_boundaryDrag->ticksPerUnit);
    const auto time = static_cast<int>(std::clamp<long long>(std::llround(units), 1, 255));
    if (time == m_editor.step(m_boundaryDrag->step).Time)
        return;
    select(m_history.dragStepValues(
        { m_boundaryDrag->step }, TimeField, { time }, m_boundaryDrag->step, m_boundaryDrag->number));
}

void SequenceView::endBoundaryDrag(bool cancelled)
{
    if (cancelled && m_boundaryDrag && m_editor.step(m_boundaryDrag->step).Time != m_boundaryDrag->before)
        select(m_history.dragStepValues({ m_boundaryDrag->step }, TimeField, { m_boundaryDrag->before },
            m_boundaryDrag->step, m_boundaryDrag->number));
    m_boundaryDrag.reset();
}

// A move split at a tick: the new step holds the pose the run has there,
// and the two moves take the times, in whole units, that keep the run's
// length nearest what it was, the split nearest the tick after that. Both
// stay moves (time 2 at least): a jump would change how the next one plays.
// Only a move that follows its time is split: not a jump, nor a move after
// one (a second whatever its time).
void SequenceView::splitMoveAt(std::int64_t tick)
{
    const int index = m_trajectory->moveAt(tick);
    if (index < 0)
        return;
    const Trajectory::Move move = m_trajectory->move(index);
    const int step = move.step;
    if (tick <= move.start || tick >= move.start + move.ticks || step < 1 || step >= m_editor.document().rowCount())
        return;
    const StepTable& table = m_editor.table();
    const std::int32_t time = table.Steps[static_cast<std::size_t>(step)].Time;
    const bool afterJump = step > 1 && table.Steps[static_cast<std::size_t>(step - 1)].Time == 1;
    if (time < 2 || time > 255 || afterJump)
        return;
    const std::int64_t firstUnit = step == 1 ? 20 : 10;
    constexpr std::int64_t laterUnit = 10; // after a moved step
    struct Choice {
        int first = 0;
        int second = 0;
        std::int64_t lengthChange = 0;
        std::int64_t missed = 0;
    };
    std::optional<Choice> best;
    for (int first = 2; first <= 255; ++first) {
        const std::int64_t rest = move.ticks - first * firstUnit;
        const auto second = static_cast<int>(std::clamp<std::int64_t>((rest + laterUnit / 2) / laterUnit, 2, 255));
        const Choice choice { first, second, first * firstUnit + second * laterUnit - move.ticks,
            std::abs(first * firstUnit - (tick - move.start)) };
        if (!best || std::abs(choice.lengthChange) < std::abs(best->lengthChange)
            || (std::abs(choice.lengthChange) == std::abs(best->lengthChange) && choice.missed < best->missed))
            best = choice;
    }
    const ServoPositions pose = m_trajectory->poseAt(tick);
    select(m_history.splitMove(step, pose, best->first, best->second));
    QString note = tr("Ruch do kroku %1 podzielony w takcie %2: ").arg(step).arg(tick);
    if (best->lengthChange == 0)
        note += tr("długość sekwencji bez zmian");
    else
        note += (best->lengthChange > 0 ? tr("sekwencja dłuższa o %1 s") : tr("sekwencja krótsza o %1 s"))
                    .arg(StepListModel::secondsText(std::abs(best->lengthChange), steps->secondsPerTick()));
    // Told once the view has followed the split (its refresh clears the readout).
    QTimer::singleShot(0, this, [this, note] { hoverLabel->setText(note); });
}

// Let go, the drag is one undo step; cancelled, everything goes back as the
// drag found it, and no undo step is left.
void SequenceView::endPointDrag(bool cancelled)
{
    if (cancelled)
        dragPoints(0);
    m_pointDrag.reset();
    m_rehearsal.endScrub();
}

// A command sends several signals ("Nowy" writes step 0 nine times): the
// chart is drawn once, when the command is over.
void SequenceView::scheduleRefresh()
{
    if (m_refreshPending)
        return;
    m_refreshPending = true;
    QTimer::singleShot(0, this, [this] { ErrorBoundary::guard([this] { refresh(); }); });
}

void SequenceView::refresh()
{
    m_refreshPending = false;
    if (!isVisible()) {
        m_stale = true;
        return;
    }
    m_stale = false;
    chart->refresh();
    totalLabel->setText(tr("Długość sekwencji: %1 s, takty: %2")
                            .arg(StepListModel::secondsText(m_trajectory->tickCount(), steps->secondsPerTick()))
                            .arg(m_trajectory->tickCount()));
    followCurrentStep();
    showPose();
}

void SequenceView::showPose()
{
    posePicture->follow();
    const int row = focusedStep();
    if (row >= 0 && row < m_editor.document().rowCount())
        posePanel->showStep(m_editor.step(row));
}

// An edit on the pose panel: the focused step's field, the edits of one
// drag of the panel's one undo step ("przeciągnij"), numbered among the
// curves' drags so that the two never merge.
void SequenceView::editPose(int field, int value, int drag)
{
    const int row = focusedRow();
    if (row < 0)
        return;
    m_pictureAtPlayhead = false; // the picture shows the step being edited
    if (drag != m_poseDrag) {
        m_poseDrag = drag;
        m_poseDragNumber = ++m_drags;
    }
    select(m_history.dragStepValues({ row }, field, { value }, row, m_poseDragNumber));
    if (m_poseSliderDown)
        followDraggedStep(row);
}

// While a slider of the pose panel is held, the robot follows the step as
// it does a dragged point.
void SequenceView::poseDragged(bool dragging)
{
    m_poseSliderDown = dragging;
    m_pictureAtPlayhead = false;
    if (dragging)
        followDraggedStep(focusedRow());
    else
        m_rehearsal.endScrub();
}

// "Robot podąża": the robot gets the dragged step's pose through the
// guard, as a scrubbed one; off, it gets nothing new until the drag ends
// (the sliders that follow the step would otherwise reach it unguarded).
void SequenceView::followDraggedStep(int row)
{
    if (!robotFollows->isChecked()) {
        m_rehearsal.holdDuringDrag();
    } else if (row >= 0 && row < m_editor.document().rowCount()) {
        ServoPositions pose {};
        std::copy(std::begin(m_editor.step(row).Servo), std::end(m_editor.step(row).Servo), pose.begin());
        m_rehearsal.scrubToPose(pose);
    }
}

void SequenceView::showFocusedStep(int row)
{
    m_editor.goToStep(row);
}

// The editor moved on by itself (the step slider, "dodaj", undo): the
// list's focus goes along, unless it is there already (a selection the user
// is making stays as it is).
void SequenceView::followCurrentStep()
{
    const int row = m_editor.CurrentStep();
    const QModelIndex wanted = steps->index(row, std::max(stepList->currentIndex().column(), 0));
    if (!wanted.isValid())
        return;
    if (stepList->currentIndex().row() != row) {
        const QScopedValueRollback busy(m_settingRow, true);
        stepList->selectionModel()->setCurrentIndex(
            wanted, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    stepList->scrollTo(wanted);
}

std::vector<int> SequenceView::selectedRows() const
{
    std::vector<int> rows;
    if (!stepList)
        return rows;
    for (const QModelIndex& index : stepList->selectionModel()->selectedRows())
        rows.push_back(index.row());
    if (rows.empty() && focusedRow() >= 0)
        rows.push_back(focusedRow());
    std::sort(rows.begin(), rows.end());
    return rows;
}

int SequenceView::focusedRow() const
{
    if (!stepList || !stepList->currentIndex().isValid())
        return -1;
    return stepList->currentIndex().row();
}

void SequenceView::runListCommand(const std::function<StepSelection()>& command)
{
    if (stepList->isEditing())
        return; // the spin box has the keys
    select(command());
}

// The rows a command names are selected and its focus made current, without
// moving the editor again: the command has put it there.
void SequenceView::select(const StepSelection& selection)
{
    const QScopedValueRollback busy(m_settingRow, true);
    QItemSelection rows;
    for (const int row : selection.rows)
        rows.select(steps->index(row, 0), steps->index(row, StepListModel::ColumnCount - 1));
    const QModelIndex focus = steps->index(selection.focus, std::max(stepList->currentIndex().column(), 0));
    QItemSelectionModel* model = stepList->selectionModel();
    if (focus.isValid())
        model->setCurrentIndex(focus, QItemSelectionModel::NoUpdate);
    model->select(rows, QItemSelectionModel::ClearAndSelect);
    if (focus.isValid())
        stepList->scrollTo(focus);
}

// A nudge key: the focused cell's field of every selected row when the
// focused row is among them, else of that row alone, as a typed value goes.
void SequenceView::nudgeFocusedField(int by)
{
    ErrorBoundary::guard([&] {
        const QModelIndex index = stepList->currentIndex();
        const int field = index.isValid() ? StepListModel::fieldOf(index.column()) : -1;
        if (field < 0)
            return;
        std::vector<int> rows = selectedRows();
        if (std::find(rows.begin(), rows.end(), index.row()) == rows.end())
            rows = { index.row() };
        select(m_history.nudgeStepValues(rows, field, by, index.row()));
    });
}

void SequenceView::copyToClipboard()
{
    if (stepList->isEditing())
        return;
    const std::vector<int> rows = selectedRows();
    if (!rows.empty())
        QGuiApplication::clipboard()->setText(QString::fromLatin1(m_editor.document().copySteps(rows)));
}

// "Wklej" and "Wklej za": the steps go in where the focus is once the text
// has come (another program's may take a moment).
void SequenceView::paste(bool after)
{
    if (stepList->isEditing())
        return; // the spin box has the keys
    m_clipboard->read([this, after](const ClipboardReader::Result& got) {
        ErrorBoundary::guard([&] {
            if (!got.text) {
                m_editor.status().set(StatusSource::Paste, got.refusal);
                return;
            }
            runListCommand([&] {
                const int rows = m_editor.document().rowCount();
                if (after)
                    return m_history.pasteStepsAfter(focusedRow() < 0 ? rows - 1 : focusedRow(), *got.text);
                return m_history.pasteSteps(focusedRow() < 0 ? rows : focusedRow(), *got.text);
            });
        });
    });
}

// Where a rehearsal starts: the focused row, or the editor's step.
int SequenceView::focusedStep() const
{
    return focusedRow() >= 0 ? focusedRow() : m_editor.CurrentStep();
}

// The steps a loop runs through: the first and the last selected.
std::pair<int, int> SequenceView::selectedSteps() const
{
    const std::vector<int> rows = selectedRows();
    if (rows.empty())
        return { focusedStep(), focusedStep() };
    return { rows.front(), rows.back() };
}

const RobotProfile& SequenceView::robotProfile() const
{
    static const RobotProfile bareBoard;
    return m_profile ? m_profile->profile() : bareBoard;
}

void SequenceView::createProfileActions()
{
    const auto make = [this](const char* text, const QKeySequence& key, const char* tip,
                          std::function<StepSelection(const RobotProfile&)> command) {
        auto* action = new QAction(this);
        if (!key.isEmpty())
            action->setShortcut(key);
        // What it does is its status tip, kept for when the profile lets it run again.
        m_actionTexts.push_back({ action, text, tip, key, true });
        addAction(action);
        if (command)
            connect(action, &QAction::triggered, this, [this, command] {
                if (isBuilt())
                    ErrorBoundary::guard([&] { runListCommand([&] { return command(robotProfile()); }); });
            });
        return action;
    };
    EditHistory& h = m_history;
    odbij = make(QT_TR_NOOP("Odbij lewo↔prawo"), QKeySequence(Qt::CTRL | Qt::Key_M),
        QT_TR_NOOP("Zaznaczone kroki: lewa strona z prawą zamienione"),
        [this, &h](const RobotProfile& p) { return h.mirrorSteps(selectedRows(), p, focusedRow()); });
    kopiujLewa = make(QT_TR_NOOP("Kopiuj lewą stronę na prawą"), {},
        QT_TR_NOOP("Zaznaczone kroki: prawa strona jak lewa"), [this, &h](const RobotProfile& p) {
            return h.copySide(selectedRows(), SequenceDocument::Side::Left, p, focusedRow());
        });
    kopiujPrawa = make(QT_TR_NOOP("Kopiuj prawą stronę na lewą"), {},
        QT_TR_NOOP("Zaznaczone kroki: lewa strona jak prawa"), [this, &h](const RobotProfile& p) {
            return h.copySide(selectedRows(), SequenceDocument::Side::Right, p, focusedRow());
        });
    przesunPol = make(QT_TR_NOOP("Przesuń stronę o pół cyklu"), {},
        QT_TR_NOOP("Prawa strona zaznaczonych kroków o połowę z nich później (chód)"),
        [this, &h](const RobotProfile& p) { return h.shiftSideHalfCycle(selectedRows(), p, focusedRow()); });
    zapiszPoze = make(QT_TR_NOOP("Zapisz pozę…"), {}, QT_TR_NOOP("Zaznaczony krok jako poza profilu robota"), {});
    connect(zapiszPoze, &QAction::triggered, this, [this] {
        if (isBuilt())
            ErrorBoundary::guard([this] { storePose(); });
    });
    wstawPoze = make(QT_TR_NOOP("Wstaw pozę"), {}, QT_TR_NOOP("Wybrana poza jako krok przed zaznaczonym"),
        [this, &h](const RobotProfile& p) {
            const NamedPose* pose = poseList ? p.pose(poseList->chosenPose().value_or(QString())) : nullptr;
            if (!pose)
                return StepSelection { {}, m_editor.CurrentStep() };
            return h.insertPose(focusedRow() < 0 ? m_editor.document().rowCount() : focusedRow(), pose->pose);
        });
    nalozPoze = make(QT_TR_NOOP("Nałóż pozę na grupę"), {},
        QT_TR_NOOP("Kanały wybranej grupy z wybranej pozy w zaznaczonych krokach"), [this, &h](const RobotProfile& p) {
            const NamedPose* pose = poseList ? p.pose(poseList->chosenPose().value_or(QString())) : nullptr;
            const std::optional<unsigned> group = poseList ? poseList->chosenGroup() : std::nullopt;
            if (!pose || !group)
                return StepSelection { {}, m_editor.CurrentStep() };
            return h.applyPose(selectedRows(), pose->pose, *group, p, focusedRow());
        });
    followProfileActions();
}

// The side commands need mirror pairs, the pose commands a chosen pose (and
// a group); a command that cannot run is disabled and its tooltip says why.
void SequenceView::followProfileActions()
{
    const RobotProfile& profile = robotProfile();
    const bool sides = !MirrorPairs(profile).isEmpty();
    for (QAction* action : { odbij, kopiujLewa, kopiujPrawa, przesunPol }) {
        action->setEnabled(sides);
        action->setToolTip(sides ? action->statusTip() : MirrorPairs::NoPairsMessage);
    }
    const bool pose = poseList && poseList->chosenPose() && profile.pose(*poseList->chosenPose());
    const bool group = poseList && poseList->chosenGroup();
    const QString noPose = profile.poses.isEmpty() ? tr("Profil robota nie ma póz") : tr("Wybierz pozę z listy „Pozy”");
    wstawPoze->setEnabled(pose);
    wstawPoze->setToolTip(pose ? wstawPoze->statusTip() : noPose);
    nalozPoze->setEnabled(pose && group);
    nalozPoze->setToolTip(!pose ? noPose : group ? nalozPoze->statusTip() : tr("Profil robota nie ma grup kanałów"));
    // Storing a pose needs a profile the program can keep.
    zapiszPoze->setEnabled(static_cast<bool>(keepProfile));
}

// "Zapisz pozę…": the focused step under a name the user gives, kept in the
// profile (its file) — the sequence stays as it is.
void SequenceView::storePose()
{
    const int row = focusedRow();
    if (row < 0 || !keepProfile)
        return;
    const QString name = askPoseName
        ? askPoseName(this)
        : QInputDialog::getText(this, tr("Zapisz pozę"), tr("Nazwa pozy:"), QLineEdit::Normal,
            poseList ? poseList->chosenPose().value_or(QString()) : QString());
    if (name.trimmed().isEmpty())
        return;
    const TStep& step = m_editor.step(row);
    ServoPositions pose {};
    std::copy(std::begin(step.Servo), std::end(step.Servo), pose.begin());
    RobotProfile changed = robotProfile();
    changed.storePose(name, pose);
    keepProfile(changed);
}
