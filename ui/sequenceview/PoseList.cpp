// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/sequenceview/PoseList.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QListWidget>
#include <QToolButton>
#include <QVBoxLayout>

// Shows a profile's poses in a list and its channel groups in a box, with three buttons below that
// run the actions handed in. showProfile() refills both and keeps what was chosen where it still
// exists; chosenPose() and chosenGroup() answer from the widgets themselves, so no choice is
// stored apart. choiceChanged is emitted when either choice moves and once after each refill.
PoseList::PoseList(QAction* store, QAction* insert, QAction* apply, QWidget* parent)
    : QWidget(parent)
{
    m_title = new QLabel(this);
    poses = new QListWidget(this);
    poses->setSelectionMode(QAbstractItemView::SingleSelection);
    m_title->setBuddy(poses);
    groups = new QComboBox(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_title);
    layout->addWidget(poses, 1);
    layout->addWidget(groups);
    // One under another, so that the column stays as narrow as its longest caption.
    for (QAction* action : { store, insert, apply }) {
        auto* button = new QToolButton(this);
        button->setDefaultAction(action);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        layout->addWidget(button);
    }
    connect(poses, &QListWidget::currentRowChanged, this, &PoseList::choiceChanged);
    connect(groups, &QComboBox::currentIndexChanged, this, &PoseList::choiceChanged);
    retranslate();
}

void PoseList::retranslate()
{
    m_title->setText(tr("Pozy"));
    groups->setToolTip(tr("Grupa kanałów, na którą „Nałóż pozę na grupę” kładzie pozę"));
}

void PoseList::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void PoseList::showProfile(const RobotProfile& profile)
{
    // Read before the lists are cleared, since the choice lives only in them.
    const std::optional<QString> pose = chosenPose();
    const QString group = groups->currentText();
    {
        // Clearing and refilling would emit choiceChanged on the way, with the lists half full.
        // The blockers end with this scope, so the one emit below comes when both are complete.
        const QSignalBlocker quietPoses(poses);
        const QSignalBlocker quietGroups(groups);
        poses->clear();
        for (const NamedPose& named : profile.poses)
            poses->addItem(named.name);
        groups->clear();
        for (const ChannelGroup& channels : profile.groups)
            groups->addItem(channels.name, channels.channels);
        const QList<QListWidgetItem*> same
            = pose ? poses->findItems(*pose, Qt::MatchExactly) : QList<QListWidgetItem*>();
        // A pose that is gone gives way to the first one, and an empty list to no row at all.
        poses->setCurrentRow(same.isEmpty() ? (poses->count() ? 0 : -1) : poses->row(same.front()));
        const int groupIndex = groups->findText(group);
        groups->setCurrentIndex(groupIndex >= 0 ? groupIndex : (groups->count() ? 0 : -1));
    }
    emit choiceChanged();
}

std::optional<QString> PoseList::chosenPose() const
{
    if (const QListWidgetItem* item = poses->currentItem())
        return item->text();
    return std::nullopt;
}

std::optional<unsigned> PoseList::chosenGroup() const
{
    if (groups->currentIndex() < 0)
        return std::nullopt;
    // The channels were stored as the item's data by showProfile().
    return groups->currentData().toUInt();
}
