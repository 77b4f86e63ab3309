// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStatusBar>

class ElidedLabel;
class QLabel;

// A status bar showing one plain text, and at its right end what the robot
// link is doing now ("COM1: 20 zapytań/s"). The text stays until the
// program replaces it (menu hovering does not wipe it). A text too long for
// its panel ends in "…" there and is whole in the panel's tooltip.
class StatusBar : public QStatusBar {
public:
    explicit StatusBar(QWidget* parent);

    // Gives the texts the font that fits the panel, from the bar's own (its
    // window's) pixel size. Measuring fonts takes time: the window does this
    // once it is shown, before it is first painted.
    void fitFont();

    QString SimpleText() const;
    // The height its panel of text gets in a bar 20 pixels tall.
    static constexpr int PanelHeight = 15;
    void setSimpleText(const QString& text);
    QString LinkText() const;
    void setLinkText(const QString& text);

private:
    ElidedLabel* m_panel;
    QLabel* m_link;
};
