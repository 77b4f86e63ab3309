#pragma once

#include "ui/FileDialog.h"

// The open dialog "Otwórz".
class TForm2 : public FileDialog {
public:
    explicit TForm2(TForm1& main);

    void Button1Click(); // "Anuluj"
    void Button2Click(); // "Otwórz": load the file named in the edit box

    static inline const QString Filter = QStringLiteral("sekwencje(*.seq)|*.seq|wszystkie(*.*)|*.*");
};
