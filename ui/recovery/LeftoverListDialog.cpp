// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/recovery/LeftoverListDialog.h"

#include "model/ShowableText.h"
#include "ui/shared/ErrorBoundary.h"
#include "ui/shared/WindowFrames.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Shows leftovers in a list and recovers one or discards several. Each row stores its index into
// m_leftovers, and that vector is not shortened when rows go, so the stored indices stay right.
// Every change of selection passes through followChoice(), which sets the buttons. A successful
// recovery closes the dialog; discarding closes it once no rows are left.
constexpr int LeftoverRole = Qt::UserRole; // the row's index into the leftovers

} // namespace

LeftoverListDialog::LeftoverListDialog(
    RecoveryStore& store, std::vector<std::unique_ptr<RecoveryStore::Leftover>> leftovers, bool more, QWidget* parent)
    : QDialog(parent, WindowFrames::MessageBox)
    , m_store(store)
    , m_leftovers(std::move(leftovers))
{
    setWindowTitle(QStringLiteral("Kinetar"));
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(tr("Niezapisane sekwencje programów, które już nie działają:"), this);
    heading->setTextFormat(Qt::PlainText);
    layout->addWidget(heading);

    m_list = new QTreeWidget(this);
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({ tr("Sekwencja"), tr("Ostatni zapis") });
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    // Several rows may be chosen together, for discarding; recovery still wants exactly one.
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_list->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_list->header()->setStretchLastSection(false);
    for (std::size_t i = 0; i < m_leftovers.size(); ++i) {
        const RecoveryStore::Leftover& leftover = *m_leftovers[i];
        // A name is a file's name: never markup, and shown with what could
        // turn it around or hide the rest replaced.
        auto* row = new QTreeWidgetItem(m_list,
            { showableText(leftover.programName().trimmed()),
                leftover.written().toString(QStringLiteral("dd.MM.yyyy, HH:mm")) });
        row->setData(0, LeftoverRole, static_cast<int>(i));
    }
    layout->addWidget(m_list);
    if (more) {
        auto* older = new QLabel(
            tr("Pokazano %1 najnowszych; starsze pojawią się przy następnym uruchomieniu.").arg(m_leftovers.size()),
            this);
        layout->addWidget(older);
    }

    auto* buttons = new QDialogButtonBox(this);
    m_recover = buttons->addButton(tr("Odzyskaj"), QDialogButtonBox::AcceptRole);
    m_discard = buttons->addButton(tr("Odrzuć zaznaczone"), QDialogButtonBox::DestructiveRole);
    QPushButton* close = buttons->addButton(tr("Zamknij"), QDialogButtonBox::RejectRole);
    m_recover->setDefault(true);
    layout->addWidget(buttons);
    connect(m_recover, &QPushButton::clicked, this, [this] { ErrorBoundary::guard([this] { recoverChosen(); }); });
    connect(m_discard, &QPushButton::clicked, this, [this] { ErrorBoundary::guard([this] { discardChosen(); }); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &LeftoverListDialog::followChoice);
    // Enter is the default button's; a double click recovers the row too.
    connect(
        m_list, &QTreeWidget::itemDoubleClicked, this, [this] { ErrorBoundary::guard([this] { recoverChosen(); }); });

    // The first row starts out chosen, so Enter recovers it straight away.
    if (QTreeWidgetItem* newest = m_list->topLevelItem(0)) {
        m_list->setCurrentItem(newest);
        newest->setSelected(true);
    }
    // Called outright as well, since an empty list raises no selection signal and both buttons
    // would stay enabled.
    followChoice();
    m_list->setFocus();
    resize(sizeHint().expandedTo(QSize(480, 360)));
}

LeftoverListDialog::~LeftoverListDialog() = default;

void LeftoverListDialog::followChoice()
{
    const qsizetype chosen = m_list->selectedItems().size();
    m_recover->setEnabled(chosen == 1);
    m_discard->setEnabled(chosen > 0);
}

void LeftoverListDialog::recoverChosen()
{
    const QList<QTreeWidgetItem*> chosen = m_list->selectedItems();
    // A double click gets here without the button, so its disabled state is no protection and the
    // count is checked again.
    if (chosen.size() != 1)
        return;
    const auto index = static_cast<std::size_t>(chosen.first()->data(0, LeftoverRole).toInt());
    // accept() follows only when this returns, so after a failure the dialog stays open for
    // another choice.
    m_store.recover(*m_leftovers[index]); // an unreadable one throws: it stays listed
    accept();
}

void LeftoverListDialog::discardChosen()
{
    // The selection is taken as a list of its own first, as deleting rows changes the tree's
    // selection during the loop.
    const QList<QTreeWidgetItem*> chosen = m_list->selectedItems();
    for (QTreeWidgetItem* row : chosen) {
        // The leftover is discarded before its row goes, so an exception leaves the row listed.
        // Its vector entry stays: after discarding the middle one of three, the remaining rows
        // still hold 0 and 2.
        m_leftovers[static_cast<std::size_t>(row->data(0, LeftoverRole).toInt())]->discard();
        // Deleting the item also takes it out of the tree.
        delete row;
    }
    if (m_list->topLevelItemCount() == 0) {
        accept();
        return;
    }
    // The row that is current after the deletions is selected, so the buttons have something to
    // act on.
    if (QTreeWidgetItem* current = m_list->currentItem())
        current->setSelected(true);
    followChoice();
}
