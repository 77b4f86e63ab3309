// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/profile/ProfileDialog.h"

#include "model/FileErrorText.h"
#include "model/RunError.h"
#include "ui/shared/ErrorBoundary.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Edits a robot profile through widgets, one grid row per channel. setProfile() copies a profile
// into the widgets and shown() reads them back, adding a fault text when the result does not hold
// together; OK and export both go through shown() and stop on a fault. Mirror boxes are kept in
// pairs by pairMirror(), with m_pairing holding back the signals that code-made changes raise. The
// joint lists depend on the chosen template, so offerJoints() refills them before joints are
// selected. Poses have no widget and travel from setProfile() to shown() in m_poses.
QString lettersOf(unsigned channels)
{
    QString text;
    // Bit k stands for channel k, lowest first: a mask of 21 (binary 10101) picks channels 0, 2
    // and 4, the set shown() reads back from "ACE".
    for (int k = 0; k < ServoCount; ++k) {
        if (channels & (1u << k))
            text += RobotProfile::letter(k);
    }
    return text;
}

QString askPath(QWidget* parent, bool save)
{
    QFileDialog dialog(parent, save ? ProfileDialog::tr("Eksportuj profil") : ProfileDialog::tr("Importuj profil"),
        QString(), ProfileDialog::tr("Profile robota (*.ini);;Wszystkie pliki (*)"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving may name a file that does not exist yet; reading has to pick one that does.
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (save) {
        // A name typed without a suffix gets this one: "robot" is returned as "robot.ini".
        dialog.setDefaultSuffix(QStringLiteral("ini"));
        dialog.setLabelText(QFileDialog::Accept, ProfileDialog::tr("Zapisz"));
    }
    // A cancelled dialog gives an empty path, which the import and export buttons take as nothing
    // to do.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().front();
}

} // namespace

// Creates the widgets mostly without texts, then lets retranslate() name them and setProfile()
// fill them. Those two calls stay last because they reach nearly every widget made here.
ProfileDialog::ProfileDialog(QWidget* parent)
    : QDialog(parent)
{
    choosePath = [this](bool save) { return askPath(this, save); };

    robotName = new QLineEdit(this);
    auto* nameForm = new QFormLayout;
    m_nameLabel = new QLabel(this);
    m_nameLabel->setBuddy(robotName);
    nameForm->addRow(m_nameLabel, robotName);
    pictureTemplate = new QComboBox(this);
    // The item's data carries the template's number, so lookups go by data and do not depend on
    // the row or the translated caption.
    for (const PictureTemplate shape :
        { PictureTemplate::None, PictureTemplate::Biped, PictureTemplate::Quadruped, PictureTemplate::Arm })
        pictureTemplate->addItem(PictureTemplates::caption(shape), static_cast<int>(shape));
    m_pictureLabel = new QLabel(this);
    m_pictureLabel->setBuddy(pictureTemplate);
    nameForm->addRow(m_pictureLabel, pictureTemplate);
    // Connected after the items are in: the first item added to an empty box already changes its
    // index, and offerJoints() would then run into joint boxes that do not exist yet.
    connect(pictureTemplate, &QComboBox::currentIndexChanged, this,
        [this] { ErrorSink::guard([this] { offerJoints(); }); });

    auto* grid = new QGridLayout;
    // Grid column 0 belongs to the servo labels, so heading 0 stands in column 1 and the last one
    // in column 9.
    for (int column = 0; column < 9; ++column) {
        m_headings.append(new QLabel(this));
        grid->addWidget(m_headings.back(), 0, column + 1);
    }
    for (int k = 0; k < ServoCount; ++k) {
        const auto slot = static_cast<std::size_t>(k);
        auto* label = new QLabel(this);
        m_servoNames[slot] = label;
        names[slot] = new QLineEdit(this);
        minimum[slot] = new QSpinBox(this);
        maximum[slot] = new QSpinBox(this);
        centre[slot] = new QSpinBox(this);
        for (QSpinBox* box : { minimum[slot], maximum[slot], centre[slot] })
            box->setRange(0, ServoLimits::HighestPosition);
        reversed[slot] = new QCheckBox(this);
        mirror[slot] = new QComboBox(this);
        // The dash carries -1, meaning no mirror. It has to stay at index 0, where failed lookups
        // fall back to.
        mirror[slot]->addItem(QStringLiteral("—"), -1);
        // The channel's own letter is left out, so it cannot be chosen as its own mirror.
        for (int other = 0; other < ServoCount; ++other) {
            if (other != k)
                mirror[slot]->addItem(QString(RobotProfile::letter(other)), other);
        }
        // Connected once this box is filled, for pairMirror() looks at the boxes of all channels
        // and those of later rows are still null here.
        connect(mirror[slot], &QComboBox::currentIndexChanged, this,
            [this, k] { ErrorSink::guard([this, k] { pairMirror(k); }); });
        joint[slot] = new QComboBox(this);
        angleMin[slot] = new QSpinBox(this);
        angleMax[slot] = new QSpinBox(this);
        for (QSpinBox* box : { angleMin[slot], angleMax[slot] }) {
            box->setRange(-PictureTemplates::LargestAngle, PictureTemplates::LargestAngle);
            box->setSuffix(QStringLiteral("°"));
        }
        label->setBuddy(names[slot]);
        grid->addWidget(label, k + 1, 0);
        grid->addWidget(names[slot], k + 1, 1);
        grid->addWidget(minimum[slot], k + 1, 2);
        grid->addWidget(maximum[slot], k + 1, 3);
        grid->addWidget(centre[slot], k + 1, 4);
        grid->addWidget(reversed[slot], k + 1, 5);
        grid->addWidget(mirror[slot], k + 1, 6);
        grid->addWidget(joint[slot], k + 1, 7);
        grid->addWidget(angleMin[slot], k + 1, 8);
        grid->addWidget(angleMax[slot], k + 1, 9);
    }

    groups = new QTableWidget(0, 2, this);
    groups->horizontalHeader()->setStretchLastSection(true);
    groups->verticalHeader()->hide();
    addGroup = new QPushButton(this);
    removeGroup = new QPushButton(this);
    connect(addGroup, &QPushButton::clicked, this, [this] {
        ErrorSink::guard([this] {
            groups->insertRow(groups->rowCount());
            // Both cells get an item at once, and the new row becomes the current one, so that the
            // remove button would act on it.
            groups->setItem(groups->rowCount() - 1, 0, new QTableWidgetItem);
            groups->setItem(groups->rowCount() - 1, 1, new QTableWidgetItem);
            groups->setCurrentCell(groups->rowCount() - 1, 0);
        });
    });
    connect(removeGroup, &QPushButton::clicked, this, [this] {
        ErrorSink::guard([this] {
            // With no current cell the row is -1 and the click does nothing.
            if (groups->currentRow() >= 0)
                groups->removeRow(groups->currentRow());
        });
    });
    auto* groupButtons = new QHBoxLayout;
    groupButtons->addWidget(addGroup);
    groupButtons->addWidget(removeGroup);
    groupButtons->addStretch();

    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    importButton = buttons->addButton(QString(), QDialogButtonBox::ActionRole);
    exportButton = buttons->addButton(QString(), QDialogButtonBox::ActionRole);
    // OK runs this class's accept(), which may refuse and keep the dialog open; Cancel closes
    // without checking anything.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { ErrorSink::guard([this] { accept(); }); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(importButton, &QPushButton::clicked, this, [this] {
        ErrorSink::guard([this] {
            if (const QString path = choosePath(false); !path.isEmpty())
                importFrom(path);
        });
    });
    connect(exportButton, &QPushButton::clicked, this, [this] {
        ErrorSink::guard([this] {
            if (const QString path = choosePath(true); !path.isEmpty())
                exportTo(path);
        });
    });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(nameForm);
    layout->addLayout(grid);
    m_groupsLabel = new QLabel(this);
    layout->addWidget(m_groupsLabel);
    layout->addWidget(groups);
    layout->addLayout(groupButtons);
    layout->addWidget(buttons);
    retranslate();
    // An empty profile gives the joint lists their first entries, since offerJoints() has not run
    // up to here.
    setProfile({});
}

// Can be run again at any time: it overwrites captions and leaves selections, item data and what
// the user typed alone.
void ProfileDialog::retranslate()
{
    setWindowTitle(tr("Profil robota"));
    m_nameLabel->setText(tr("&Nazwa robota"));
    m_pictureLabel->setText(tr("&Obrazek robota"));
    const QStringList headings { tr("Nazwa"), tr("Najmniej"), tr("Najwięcej"), tr("Środek"), tr("Odwrócone"),
        tr("Lustro"), tr("Staw"), tr("Kąt min"), tr("Kąt max") };
    for (int column = 0; column < m_headings.size(); ++column)
        m_headings[column]->setText(headings.value(column));
    for (int k = 0; k < ServoCount; ++k)
        m_servoNames[static_cast<std::size_t>(k)]->setText(tr("Serwo %1").arg(RobotProfile::letter(k)));
    groups->setHorizontalHeaderLabels({ tr("Grupa"), tr("Kanały (np. ACE)") });
    addGroup->setText(tr("Dodaj grupę"));
    removeGroup->setText(tr("Usuń grupę"));
    buttons->button(QDialogButtonBox::Ok)->setText(tr("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(tr("Anuluj"));
    importButton->setText(tr("Importuj…"));
    exportButton->setText(tr("Eksportuj…"));
    m_groupsLabel->setText(tr("Grupy kanałów"));
    // The caption is found from the item's data. Changing a text does not change the current
    // index, so offerJoints() is not set off and the chosen joints stay.
    for (int item = 0; item < pictureTemplate->count(); ++item)
        pictureTemplate->setItemText(
            item, PictureTemplates::caption(static_cast<PictureTemplate>(pictureTemplate->itemData(item).toInt())));
}

void ProfileDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        // The button box names its standard buttons again after this, as Qt
        // does: ours are named once it has.
        QMetaObject::invokeMethod(
            this, [this] { retranslate(); }, Qt::QueuedConnection);
    }
    QDialog::changeEvent(event);
}

// Replaces everything shown, the poses included, but leaves the imported path as it is. The order
// matters: the template is set first, then the joint lists are refilled from it, and then the
// joints are selected.
void ProfileDialog::setProfile(const RobotProfile& profile)
{
    // Shown as it is: a profile's mirrors are paired already.
    m_pairing = true;
    // The flag is cleared on every way out, an exception included; left set, it would switch
    // mirror pairing off for good.
    const auto done = qScopeGuard([this] { m_pairing = false; });
    robotName->setText(profile.robotName);
    for (std::size_t k = 0; k < ServoCount; ++k) {
        const ChannelProfile& channel = profile.channels[k];
        names[k]->setText(channel.name);
        // A spin box clamps what it is given, so a position outside 0 to HighestPosition is shown
        // as the nearer end.
        minimum[k]->setValue(channel.minimum);
        maximum[k]->setValue(channel.maximum);
        centre[k]->setValue(channel.centre);
        reversed[k]->setChecked(channel.reversed);
        // findData() gives -1 for a value the box does not hold; the maximum with 0 turns that
        // into the dash.
        mirror[k]->setCurrentIndex(std::max(0, mirror[k]->findData(channel.mirror)));
        angleMin[k]->setValue(channel.angleMin);
        angleMax[k]->setValue(channel.angleMax);
    }
    pictureTemplate->setCurrentIndex(std::max(0, pictureTemplate->findData(static_cast<int>(profile.picture))));
    // Called outright because setting the template raises no signal when its index stays the same,
    // and the lists may still hold extra joints added for the previous profile.
    offerJoints();
    for (std::size_t k = 0; k < ServoCount; ++k) {
        // A joint the template lacks is still shown, so that OK names it.
        const QString& name = profile.channels[k].joint;
        if (!name.isEmpty() && joint[k]->findData(name) < 0)
            joint[k]->addItem(name, name);
        joint[k]->setCurrentIndex(std::max(0, joint[k]->findData(name)));
    }
    groups->setRowCount(0);
    for (const ChannelGroup& group : profile.groups) {
        const int row = groups->rowCount();
        groups->insertRow(row);
        groups->setItem(row, 0, new QTableWidgetItem(group.name));
        groups->setItem(row, 1, new QTableWidgetItem(lettersOf(group.channels)));
    }
    // Kept aside for shown(), which puts them back into the profile it returns.
    m_poses = profile.poses;
}

// Builds a profile from the widgets and returns it even when it is faulty. The caller passes a
// pointer to an empty string; the first fault found is kept, and text already there would hide
// later ones. An unknown channel letter therefore comes before anything the profile's own check
// reports.
RobotProfile ProfileDialog::shown(QString* fault) const
{
    RobotProfile profile;
    profile.robotName = robotName->text().trimmed();
    for (std::size_t k = 0; k < ServoCount; ++k) {
        ChannelProfile& channel = profile.channels[k];
        channel.name = names[k]->text().trimmed();
        channel.minimum = minimum[k]->value();
        channel.maximum = maximum[k]->value();
        channel.centre = centre[k]->value();
        channel.reversed = reversed[k]->isChecked();
        // The dash gives -1 here, the same value setProfile() looks up for a channel without a
        // mirror.
        channel.mirror = mirror[k]->currentData().toInt();
        channel.joint = joint[k]->currentData().toString();
        channel.angleMin = angleMin[k]->value();
        channel.angleMax = angleMax[k]->value();
    }
    profile.picture = static_cast<PictureTemplate>(pictureTemplate->currentData().toInt());
    for (int row = 0; row < groups->rowCount(); ++row) {
        // A table cell may have no item at all; it then counts as empty text.
        const QString name = groups->item(row, 0) ? groups->item(row, 0)->text().trimmed() : QString();
        const QString letters = groups->item(row, 1) ? groups->item(row, 1)->text() : QString();
        ChannelGroup group { name, 0 };
        // Letters of either case set bits, while commas and spaces are skipped: "a, C E" gives 1 |
        // 4 | 16 = 21. A repeated letter changes nothing. The first other character becomes the
        // fault, and reading goes on.
        for (const QChar c : letters) {
            const char16_t letter = QChar::toUpper(c.unicode());
            if (letter >= u'A' && letter < u'A' + ServoCount)
                group.channels |= 1u << (letter - u'A');
            else if (c != QLatin1Char(',') && !c.isSpace() && fault->isEmpty())
                *fault = tr("[groups] %1: nieznany kanał „%2”").arg(name, QString(c));
        }
        if (name.isEmpty() && letters.trimmed().isEmpty())
            continue; // a row added and left empty
        // A row with a name but no letters is still added, with an empty mask, and so is one with
        // letters but no name; judging them is left to the profile's check.
        profile.groups.append(group);
    }
    profile.poses = m_poses;
    if (fault->isEmpty())
        *fault = profile.fault();
    return profile;
}

// Drops the fault text, so the result is known to have passed the check only after OK has accepted
// it.
RobotProfile ProfileDialog::profile() const
{
    QString fault;
    return shown(&fault);
}

// Keeps mirrors symmetric after a choice. With A-B and C-D paired, choosing C for A makes B let go
// because it pointed at A, and D because it pointed at C; then C is set to A. Choosing the dash
// for A frees B and sets no partner.
void ProfileDialog::pairMirror(int k)
{
    // Each box changed below signals back into this method; the flag makes those nested calls
    // return at once.
    if (m_pairing)
        return;
    m_pairing = true;
    const auto done = qScopeGuard([this] { m_pairing = false; });
    const auto partnerOf
        = [this](int channel) { return mirror[static_cast<std::size_t>(channel)]->currentData().toInt(); };
    const auto setPartner = [this](int channel, int partner) {
        QComboBox* box = mirror[static_cast<std::size_t>(channel)];
        box->setCurrentIndex(std::max(0, box->findData(partner)));
    };
    // Channel k's box already holds the new choice, while the other boxes still show the old
    // pairs, which is how the loop finds whom to release.
    const int partner = partnerOf(k);
    for (int other = 0; other < ServoCount; ++other) {
        // Those that mirrored k or its new partner before have none now.
        if (other != k && other != partner && (partnerOf(other) == k || (partner >= 0 && partnerOf(other) == partner)))
            setPartner(other, -1);
    }
    if (partner >= 0)
        setPartner(partner, k);
}

// Refills every joint box for the current template. Angles are disabled without a picture but keep
// their values, and shown() still reads them.
void ProfileDialog::offerJoints()
{
    const auto shape = static_cast<PictureTemplate>(pictureTemplate->currentData().toInt());
    for (std::size_t k = 0; k < ServoCount; ++k) {
        // Angles mean something only in a picture.
        angleMin[k]->setEnabled(shape != PictureTemplate::None);
        angleMax[k]->setEnabled(shape != PictureTemplate::None);
    }
    for (QComboBox* box : joint) {
        // Read before clear(), which throws the selection away.
        const QString chosen = box->currentData().toString();
        box->clear();
        box->addItem(QStringLiteral("—"), QString());
        for (const QString& name : PictureTemplates::joints(shape))
            box->addItem(name, name);
        // A joint the new template lacks falls back to the dash, and switching the template back
        // does not restore it.
        box->setCurrentIndex(std::max(0, box->findData(chosen)));
        box->setEnabled(shape != PictureTemplate::None);
    }
}

// Blocks until the box is closed, so callers return to the dialog only after the user has seen the
// reason.
void ProfileDialog::refuse(const QString& text)
{
    QMessageBox box(QMessageBox::Warning, windowTitle(), text, QMessageBox::Ok, this);
    box.exec();
}

void ProfileDialog::accept()
{
    QString fault;
    // Only the fault matters here; the profile itself is fetched later through profile().
    shown(&fault);
    if (!fault.isEmpty()) {
        refuse(tr("Profil robota odrzucony: %1").arg(fault));
        return;
    }
    QDialog::accept();
}

bool ProfileDialog::importFrom(const QString& path)
{
    try {
        // The file is read in full before setProfile() starts, so a refused one leaves the widgets
        // untouched. Exceptions other than RunError pass on to the caller.
        setProfile(RobotProfile::read(path));
    } catch (const RunError& refusal) {
        refuse(QString::fromStdString(refusal.what()));
        return false;
    }
    // Reached only after a successful import; a failed one keeps the earlier path.
    m_imported = path;
    return true;
}

bool ProfileDialog::exportTo(const QString& path)
{
    QString fault;
    const RobotProfile profile = shown(&fault);
    // Checked before writing, so a faulty profile does not touch the file.
    if (!fault.isEmpty()) {
        refuse(tr("Profil robota odrzucony: %1").arg(fault));
        return false;
    }
    try {
        profile.write(path);
    } catch (const InOutError& failure) {
        // When no reason can be worked out the text is empty, and the exception's own message is
        // shown instead.
        const std::string reason = FileErrorText::reason(failure, path);
        refuse(tr("Profil robota nie zapisany do „%1”: %2")
                   .arg(QFileInfo(path).fileName(),
                       QString::fromStdString(reason.empty() ? std::string(failure.what()) : reason)));
        return false;
    }
    return true;
}
