// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/shared/BuiltControl.h"
#include "ui/shared/BuiltOnFirstUse.h"

#include <QColor>
#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

// The About window "O programie": modeless, the main window stays usable.
// Its controls are built when first shown or reached.
class TForm5 : public QWidget, public BuiltOnFirstUse {
    Q_OBJECT

public:
    TForm5();

    BuiltControl<QWidget> Shape1 { *this }; // the coloured square behind the icon
    BuiltControl<QLabel> Image1 { *this }; // the icon, its transparent pixels showing the square
    BuiltControl<QLabel> Label1 { *this }; // authors and date
    BuiltControl<QPushButton> Button1 { *this }; // "OK"

    void Button1Click();

    void setVisible(bool visible) override;

    static inline const QColor ShapeColour { 0x60, 0xAA, 0x55 };
    // The line of authors and date, with the program's version in it.
    static QString authorsLine();

protected:
    void build() override;
    // Escape and Enter close it, as "OK" does.
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The caption and the texts of the built controls, in the language chosen.
    void retranslate();
};
