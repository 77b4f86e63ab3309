// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/mainwindow/OtherPortDialog.h"

#include "link/RobotLink.h"
#include "link/SerialPortHandle.h"
#include "link/TerminalDevice.h"
#include "model/BackgroundTask.h"
#include "model/ErrorSink.h"
#include "ui/shared/ErrorBoundary.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

OtherPortDialog::OtherPortDialog(RobotLink& robot, QWidget* parent)
    : QDialog(parent)
    , m_robot(robot)
{
    auto* layout = new QVBoxLayout(this);
    m_prompt = new QLabel(this);
    layout->addWidget(m_prompt);
    auto* row = new QHBoxLayout;
    path = new QLineEdit(this);
    path->setMinimumWidth(320);
    m_prompt->setBuddy(path);
    browse = new QPushButton(this);
    browse->setAutoDefault(false);
    row->addWidget(path, 1);
    row->addWidget(browse);
    layout->addLayout(row);
    reason = new QLabel(this);
    reason->setWordWrap(true);
    reason->setTextFormat(Qt::PlainText);
    layout->addWidget(reason);
    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    retranslate();

    using ErrorBoundary::connectGuarded;
    connectGuarded(buttons, &QDialogButtonBox::accepted, this, [this] { tryPath(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connectGuarded(browse, &QPushButton::clicked, this, [this] { browseForDevice(); });
    connect(path, &QLineEdit::textEdited, reason, &QLabel::clear);
    connect(&m_robot, &RobotLink::choiceAccepted, this,
        [this](const QString& devicePath) { ErrorSink::guard([&] { settled(devicePath, QString(), true); }); });
    connect(&m_robot, &RobotLink::choiceRefused, this, [this](const QString& devicePath, const QString& refusal) {
        ErrorSink::guard([&] { settled(devicePath, refusal, false); });
    });
}

void OtherPortDialog::retranslate()
{
    setWindowTitle(tr("Inny port"));
    m_prompt->setText(tr("Ścieżka urządzenia (np. /dev/ttyACM0):"));
    browse->setText(tr("&Przeglądaj…"));
    buttons->button(QDialogButtonBox::Ok)->setText(tr("Otwórz"));
    buttons->button(QDialogButtonBox::Cancel)->setText(tr("Anuluj"));
}

void OtherPortDialog::changeEvent(QEvent* event)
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

void OtherPortDialog::showWith(const QString& devicePath)
{
    m_trying.clear();
    reason->clear();
    buttons->button(QDialogButtonBox::Ok)->setEnabled(true);
    path->setText(devicePath);
    path->selectAll();
    path->setFocus();
    show();
    raise();
    activateWindow();
}

void OtherPortDialog::tryPath()
{
    const QString chosen = path->text().trimmed();
    if (chosen.isEmpty()) {
        reason->setText(tr("Podaj ścieżkę urządzenia."));
        return;
    }
    m_trying = QDir::isRelativePath(chosen) ? QDir::cleanPath(QDir::current().absoluteFilePath(chosen)) : chosen;
    reason->setText(tr("Sprawdzam %1…").arg(m_trying));
    buttons->button(QDialogButtonBox::Ok)->setEnabled(false);
    // Looked at first, so that a name that is no port never costs the robot
    // in use its port; off the window's thread, since the look goes through
    // every process's terminal. Only the window's thread touches the dialog.
    // Not held: a look that never ends keeps its own thread, and one whose
    // dialog has gone is dropped.
    BackgroundTask::start(
        "kinetar-examine", this,
        [](const QString& devicePath) {
            return static_cast<int>(SerialPortHandle::refusalOf(TerminalDevice::examine(devicePath).verdict()));
        },
        [this, devicePath = m_trying](BackgroundTask::Result<int> refusal) {
            // A look that failed (out of memory) refuses the path with its reason.
            if (refusal.failed())
                settled(devicePath, refusal.error(), false);
            else
                examined(devicePath, refusal.get());
        },
        m_trying)
        .release();
}

void OtherPortDialog::examined(const QString& devicePath, int refusal)
{
    if (devicePath != m_trying)
        return;
    const auto kind = static_cast<SerialPortHandle::Outcome::Kind>(refusal);
    if (kind != SerialPortHandle::Outcome::Opened) {
        settled(devicePath, RobotLink::reasonClosed({ kind, devicePath }), false);
        return;
    }
    // The link opens it off the window's thread and tells what came of it.
    reason->setText(tr("Otwieram %1…").arg(devicePath));
    m_robot.choosePort(devicePath);
}

void OtherPortDialog::settled(const QString& devicePath, const QString& refusal, bool accepted)
{
    if (m_trying.isEmpty() || devicePath != m_trying)
        return;
    m_trying.clear();
    buttons->button(QDialogButtonBox::Ok)->setEnabled(true);
    if (accepted) {
        reason->clear();
        accept();
        return;
    }
    reason->setText(tr("Nie otwarto portu %1: %2").arg(devicePath, refusal));
    path->selectAll();
    path->setFocus();
}

void OtherPortDialog::browseForDevice()
{
    // Device nodes are "system" entries, which the dialog hides unless asked;
    // links are shown as links, so that a name in /dev/serial stays that name.
    QFileDialog dialog(this, tr("Wybierz urządzenie"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::DontResolveSymlinks);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setFilter(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    const QString current = path->text().trimmed();
    dialog.setDirectory(
        current.startsWith(QLatin1Char('/')) ? QFileInfo(current).absolutePath() : QStringLiteral("/dev"));
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        path->setText(dialog.selectedFiles().first());
        reason->clear();
    }
}
