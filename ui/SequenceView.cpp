// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/SequenceView.h"

#include "editor/EditHistory.h"
#include "editor/PlaybackControl.h"
#include "editor/SequenceEditor.h"
#include "playback/Trajectory.h"
#include "ui/ErrorBoundary.h"
#include "ui/SequenceChart.h"
#include "ui/StepListModel.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr QSize FirstSize { 1000, 680 };

QIcon swatch(const QColor& colour)
{
    QPixmap square(12, 12);
    square.fill(colour);
    return QIcon(square);
}

} // namespace

// The constructor sets up just the window and its title; the trajectory, chart and list are made
// when the window is first shown.
SequenceView::SequenceView(SequenceEditor& editor, EditHistory& history, PlaybackControl& playback)
    : QWidget(nullptr, Qt::Window)
    , m_editor(editor)
    , m_history(history)
    , m_playback(playback)
{
    // Closing this window must not keep the program alive, nor end it.
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(FirstSize);
    // The title follows the document even while the window is hidden or not built.
    connect(&m_editor, &SequenceEditor::modifiedChanged, this, &SequenceView::showDocument);
    connect(&m_editor, &SequenceEditor::textChanged, this, [this](EditorText which) {
        if (which == EditorText::ProgramName)
            showDocument();
    });
    showDocument();
}

// "Przebieg sekwencji — taniec.seq", with "*" after it while there is unsaved
// work; a new sequence with nothing to save has the caption alone.
void SequenceView::showDocument()
{
    const QString name = m_editor.text(EditorText::ProgramName).trimmed();
    if (!m_editor.isModified() && name == QStringLiteral("nowy")) {
        setWindowTitle(Caption);
    } else {
        // "[*]" is where Qt puts the mark; one in the name itself is doubled to stay text.
        setWindowTitle(Caption + QStringLiteral(" — ")
            + QString(name).replace(QStringLiteral("[*]"), QStringLiteral("[*][*]")) + QStringLiteral("[*]"));
    }
    // Qt shows the mark where the title has "[*]". The bare caption has none, but it is used
    // solely when nothing is modified.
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
    // The first showing builds everything; later ones catch up on changes that refresh put off
    // while the window was hidden.
    if (!isBuilt())
        build();
    else if (m_stale)
        refresh();
}

void SequenceView::build()
{
    // Must come first: the chart and the step list model are both given a reference to it.
    m_trajectory = std::make_unique<Trajectory>(m_editor.table());

    totalLabel = new QLabel(this);
    fitButton = new QPushButton(QStringLiteral("Całość"), this);
    fitButton->setToolTip(QStringLiteral("Cały przebieg w oknie (Home)"));
    fitButton->setAutoDefault(false);
    auto* top = new QHBoxLayout;
    top->addWidget(totalLabel);
    top->addStretch();
    for (int channel = 0; channel < ServoCount; ++channel) {
        auto* box = new QCheckBox(QString(QChar(u'A' + channel)), this);
        box->setIcon(swatch(SequenceChart::channelColour(channel)));
        // Set before followEditor connects the boxes, so no toggled signal goes out; the chart
        // also starts with every channel shown.
        box->setChecked(true);
        box->setToolTip(QStringLiteral("Serwo %1: krzywa widoczna lub ukryta").arg(QChar(u'A' + channel)));
        legend[static_cast<std::size_t>(channel)] = box;
        top->addWidget(box);
    }
    top->addSpacing(12);
    top->addWidget(fitButton);

    splitter = new QSplitter(Qt::Vertical, this);
    chart = new SequenceChart(*m_trajectory, splitter);
    chart->setMinimumHeight(160);
    steps = new StepListModel(m_editor, *m_trajectory, this);
    stepList = new QTableView(splitter);
    stepList->setModel(steps);
    stepList->setSelectionBehavior(QAbstractItemView::SelectRows);
    stepList->setSelectionMode(QAbstractItemView::SingleSelection);
    stepList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    stepList->verticalHeader()->hide();
    // Fixed widths: sizing to contents would read all 1024 rows.
    stepList->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    stepList->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    stepList->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    stepList->horizontalHeader()->setDefaultSectionSize(fontMetrics().horizontalAdvance(QStringLiteral("655350")));
    stepList->horizontalHeader()->setStretchLastSection(true);
    for (const int column : { StepListModel::TicksColumn, StepListModel::LengthColumn, StepListModel::StartColumn })
        stepList->setColumnWidth(column, fontMetrics().horizontalAdvance(QStringLiteral("Początek [s]0000")));
    // The order here gives the indexes used by the stretch factors: extra height is shared 3 to 2
    // between chart and list.
    splitter->addWidget(chart);
    splitter->addWidget(stepList);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);

    hoverLabel = new QLabel(this);
    hoverLabel->setTextFormat(Qt::PlainText);
    // The label is empty while nothing is hovered; the fixed minimum keeps the layout from jumping
    // when text appears.
    hoverLabel->setMinimumHeight(fontMetrics().height());

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(splitter, 1);
    layout->addWidget(hoverLabel);

    // The connections use the widgets made above, so they come after them. The refresh that
    // follows goes through because a widget already counts as visible when its show event arrives.
    followEditor();
    refresh();
}

void SequenceView::followEditor()
{
    connect(&m_editor, &SequenceEditor::stepsChanged, this, [this](int first, int last) {
        // The trajectory is told before the model that reads it. Both are told at once, even while
        // the window is hidden; it is the redrawing that waits.
        m_trajectory->stepsChanged(first, last);
        steps->stepsChanged(first, last);
        scheduleRefresh();
    });
    connect(&m_editor, &SequenceEditor::cursorsChanged, this, [this] {
        steps->cursorsChanged();
        scheduleRefresh();
    });
    // Playback just moves the line, without a refresh: the curves do not change with it.
    connect(&m_playback, &PlaybackControl::ticked, this, [this] { chart->setPlayhead(m_playback.ticksSinceSetUp()); });

    // A click and activation, such as Enter on the current row, both take the editor to that step;
    // rows are step numbers.
    connect(stepList, &QTableView::clicked, this,
        [this](const QModelIndex& index) { ErrorBoundary::guard([&] { m_history.goToStep(index.row()); }); });
    connect(stepList, &QTableView::activated, this,
        [this](const QModelIndex& index) { ErrorBoundary::guard([&] { m_history.goToStep(index.row()); }); });
    connect(fitButton, &QPushButton::clicked, chart, &SequenceChart::fitAll);
    connect(chart, &SequenceChart::hoverTextChanged, hoverLabel, &QLabel::setText);
    for (int channel = 0; channel < ServoCount; ++channel)
        connect(legend[static_cast<std::size_t>(channel)], &QCheckBox::toggled, chart,
            [this, channel](bool shown) { chart->setChannelShown(channel, shown); });
}

// A command sends several signals ("Nowy" writes step 0 nine times): the
// chart is drawn once, when the command is over.
void SequenceView::scheduleRefresh()
{
    if (m_refreshPending)
        return;
    m_refreshPending = true;
    // A zero timer fires once control is back in the event loop. With this as its context it is
    // dropped if the window is destroyed first.
    QTimer::singleShot(0, this, [this] { ErrorBoundary::guard([this] { refresh(); }); });
}

void SequenceView::refresh()
{
    // Cleared before anything can return or throw; if it stayed set, scheduleRefresh would ignore
    // every later change.
    m_refreshPending = false;
    // A hidden window does no drawing work; showEvent sees m_stale and refreshes then.
    if (!isVisible()) {
        m_stale = true;
        return;
    }
    m_stale = false;
    chart->refresh();
    totalLabel->setText(QStringLiteral("Długość sekwencji: %1 s, takty: %2")
                            .arg(StepListModel::secondsText(m_trajectory->tickCount()))
                            .arg(m_trajectory->tickCount()));
    const QModelIndex current = steps->index(m_editor.CurrentStep(), 0);
    // The current step is scrolled into view after each refresh, also when just a cursor moved. A
    // step the model has no row for gives an invalid index and leaves the list where it is.
    if (current.isValid())
        stepList->scrollTo(current);
}
