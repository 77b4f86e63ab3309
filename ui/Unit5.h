#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

// The About window "O programie": modeless, the main window stays usable.
class TForm5 : public QWidget {
public:
    TForm5();

    QWidget* Shape1; // the coloured square behind the icon
    QLabel* Image1; // the icon, its transparent pixels showing the square
    QLabel* Label1; // authors and date
    QPushButton* Button1; // "OK"

    void Button1Click();

    static inline const QColor ShapeColour { 0x60, 0xAA, 0x55 };
    static inline const QString AuthorsLine = QStringLiteral("Kinetar — zespół Kinetar, 2026");
};
