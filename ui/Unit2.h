#pragma once

#include "ui/FileDialog.h"

// The open dialog "Otwórz".
class TForm2 : public FileDialog {
public:
    TForm2(SequenceEditor& editor, QWidget& mainWindow);

    void Button1Click(); // "Anuluj"
    void Button2Click(); // "Otwórz": load the file named in the edit box

    static inline const QString Filter = QStringLiteral("sekwencje(*.seq)|*.seq|wszystkie(*.*)|*.*");
};
