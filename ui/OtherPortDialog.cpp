// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/OtherPortDialog.h"

#include "editor/ErrorSink.h"
#include "editor/RobotLink.h"
#include "ui/ErrorBoundary.h"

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
    setWindowTitle(Caption);
    auto* layout = new QVBoxLayout(this);
    auto* prompt = new QLabel(QStringLiteral("Ścieżka urządzenia (np. /dev/ttyACM0):"), this);
    layout->addWidget(prompt);
    auto* row = new QHBoxLayout;
    path = new QLineEdit(this);
    path->setMinimumWidth(320);
    prompt->setBuddy(path);
    browse = new QPushButton(QStringLiteral("&Przeglądaj…"), this);
    // Keeps Enter in the path field from pressing this button instead of the one that opens the
    // port.
    browse->setAutoDefault(false);
    row->addWidget(path, 1);
    row->addWidget(browse);
    layout->addLayout(row);
    reason = new QLabel(this);
    reason->setWordWrap(true);
    // The label shows typed paths and refusal texts, which must not be read as markup.
    reason->setTextFormat(Qt::PlainText);
    layout->addWidget(reason);
    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Otwórz"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Anuluj"));
    layout->addWidget(buttons);

    using ErrorBoundary::connectGuarded;
    connectGuarded(buttons, &QDialogButtonBox::accepted, this, [this] { tryPath(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connectGuarded(browse, &QPushButton::clicked, this, [this] { browseForDevice(); });
    // textEdited fires for typing but not for setText, so code that fills the field itself clears
    // the reason separately.
    connect(path, &QLineEdit::textEdited, reason, &QLabel::clear);
    // Both answers of the link end in settled(), which sorts out those that do not belong to this
    // dialog's current attempt.
    connect(&m_robot, &RobotLink::choiceAccepted, this,
        [this](const QString& devicePath) { ErrorSink::guard([&] { settled(devicePath, QString(), true); }); });
    connect(&m_robot, &RobotLink::choiceRefused, this, [this](const QString& devicePath, const QString& refusal) {
        ErrorSink::guard([&] { settled(devicePath, refusal, false); });
    });
}

void OtherPortDialog::showWith(const QString& devicePath)
{
    // Forgetting the attempt makes settled() ignore an answer still on its way. The Ok button is
    // enabled again below because tryPath() may have left it disabled.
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

// Starts an attempt that settled() finishes. A relative path is resolved against the current
// directory, so ttyACM0 entered while that is /dev becomes /dev/ttyACM0. m_trying keeps the exact
// string given to the link, because settled() compares the answer with it.
void OtherPortDialog::tryPath()
{
    const QString chosen = path->text().trimmed();
    if (chosen.isEmpty()) {
        reason->setText(QStringLiteral("Podaj ścieżkę urządzenia."));
        return;
    }
    // The link opens it off the window's thread and tells what came of it.
    m_trying = QDir::isRelativePath(chosen) ? QDir::cleanPath(QDir::current().absoluteFilePath(chosen)) : chosen;
    reason->setText(QStringLiteral("Otwieram %1…").arg(m_trying));
    // Disabled before the link is asked, so that an answer arriving during the call can enable it
    // again and have the last word.
    buttons->button(QDialogButtonBox::Ok)->setEnabled(false);
    m_robot.choosePort(m_trying);
}

void OtherPortDialog::settled(const QString& devicePath, const QString& refusal, bool accepted)
{
    // The link's signals also reach this dialog when it has no attempt pending or the answer names
    // another device; those leave it unchanged.
    if (m_trying.isEmpty() || devicePath != m_trying)
        return;
    // Cleared before the outcome is handled, so a repeated answer for the same path does nothing.
    m_trying.clear();
    buttons->button(QDialogButtonBox::Ok)->setEnabled(true);
    if (accepted) {
        reason->clear();
        accept();
        return;
    }
    // A refusal keeps the dialog open with the path selected, so that typing replaces it at once.
    reason->setText(QStringLiteral("Nie otwarto portu %1: %2").arg(devicePath, refusal));
    path->selectAll();
    path->setFocus();
}

void OtherPortDialog::browseForDevice()
{
    // Device nodes are "system" entries, which the dialog hides unless asked;
    // links are shown as links, so that a name in /dev/serial stays that name.
    QFileDialog dialog(this, QStringLiteral("Wybierz urządzenie"));
    // Qt's own dialog is used because a native one need not honour the filter for system entries.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::DontResolveSymlinks);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setFilter(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    const QString current = path->text().trimmed();
    // Starts in the folder of the path already typed: /dev/serial/by-id/x opens /dev/serial/by-id.
    // An empty or relative path starts in /dev.
    dialog.setDirectory(
        current.startsWith(QLatin1Char('/')) ? QFileInfo(current).absolutePath() : QStringLiteral("/dev"));
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        // Only fills the field; the port is not tried until tryPath() runs. An old refusal is
        // cleared since it was about another attempt.
        path->setText(dialog.selectedFiles().first());
        reason->clear();
    }
}
