// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/FileDialogAnswer.h"

#include "ui/filedialogs/ExportImportDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

FileDialogAnswer::FileDialogAnswer(QString name, QString filter)
    : m_name(std::move(name))
    , m_filter(std::move(filter))
{
    m_watch.setInterval(5);
    QObject::connect(&m_watch, &QTimer::timeout, [this] { answer(); });
    m_watch.start();
}

// With the arrow keys in the file type list, as a user would (which the
// dialog reports; choosing it from code would not be).
void FileDialogAnswer::chooseFilter(ExportImportDialog* dialog)
{
    auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    if (!types || types->findText(m_filter) < 0)
        return;
    const Qt::Key key = types->findText(m_filter) > types->currentIndex() ? Qt::Key_Down : Qt::Key_Up;
    for (int presses = 0; types->currentText() != m_filter && presses < types->count(); ++presses)
        QTest::keyClick(types, key);
}

void FileDialogAnswer::answer()
{
    auto* dialog = dynamic_cast<ExportImportDialog*>(QApplication::activeModalWidget());
    if (!dialog || m_asked)
        return;
    auto* nameBox = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!nameBox || !nameBox->isVisible())
        return; // not laid out yet
    if (!dialog->isActiveWindow()) {
        // The keys go to the window that has them, as a user's do: one
        // shown again may come up behind the window that had them last.
        dialog->activateWindow();
        return;
    }
    if (!m_seen) {
        m_seen = true;
        m_title = dialog->windowTitle();
        m_filters = dialog->nameFilters();
        m_filterShown = dialog->selectedNameFilter();
        m_nameShown = nameBox->text();
        if (m_look) {
            m_watch.stop(); // the look may wait for the dialog
            m_look(*dialog);
            m_watch.start();
        }
    }
    if (m_name.isEmpty()) {
        m_asked = true;
        m_watch.stop();
        QTest::keyClick(nameBox, Qt::Key_Escape);
        return;
    }
    if (!m_filter.isEmpty())
        chooseFilter(dialog);
    nameBox->clear();
    QTest::keyClicks(nameBox, m_name);
    m_asked = true;
    m_watch.stop();
    QTest::keyClick(nameBox, Qt::Key_Return);
}
