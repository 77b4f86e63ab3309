// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/BoxAnswer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>

#include <algorithm>

// Polls every 5 ms for an active modal message box, so the check can run inside the box's own
// event loop while the code that opened it is blocked. The first box found is recorded, then
// answered, and polling ends.
BoxAnswer::BoxAnswer(QString button)
    : m_button(std::move(button))
{
    m_watch.setInterval(5);
    QObject::connect(&m_watch, &QTimer::timeout, [this] { answer(); });
    m_watch.start();
}

void BoxAnswer::answer()
{
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || m_asked)
        return;
    // Set before the click or close, which may run further events, so that a second box is left
    // alone.
    m_asked = true;
    m_watch.stop();
    m_caption = box->windowTitle();
    m_text = box->text();
    // As the user sees them, left to right.
    QList<QAbstractButton*> shown = box->buttons();
    std::sort(shown.begin(), shown.end(), [](const QAbstractButton* a, const QAbstractButton* b) {
        return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x();
    });
    for (QAbstractButton* button : shown)
        m_buttons.append(button->text());
    if (m_button.isEmpty()) {
        box->close();
        return;
    }
    // The match is exact, so a mnemonic's ampersand counts as part of the text.
    for (QAbstractButton* button : box->buttons()) {
        if (button->text() == m_button) {
            button->click();
            return;
        }
    }
    box->close();
}
