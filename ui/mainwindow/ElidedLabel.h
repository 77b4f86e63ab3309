// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>

// A one-line label of plain text that never cuts its text silently: a text
// wider than the label shows as much as fits followed by "…", and the whole
// of it is the label's tooltip. A text that fits has no tooltip of its own,
// so the tooltip of what holds the label shows there as before.
class ElidedLabel : public QLabel {
public:
    explicit ElidedLabel(QWidget* parent);

    QString fullText() const { return m_fullText; }
    void setFullText(const QString& text);
    // What the label shows now: the text, or its start and "…".
    QString shownText() const { return text(); }

    QSize sizeHint() const override;
    // It may be made as narrow as its holder wants: it elides.
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void fit();

    QString m_fullText;
};
