#pragma once

#include "ui/FileDialog.h"

// The save-as dialog "Zapisz jako".
class TForm3 : public FileDialog {
public:
    explicit TForm3(TForm1& main);

    void Button1Click(); // "Zapisz": save under the name in the edit box
    void Button2Click(); // "Anuluj"

    static inline const QString Filter = QStringLiteral("sekwencje(*.seq)|*.seq|wszystke(*.*)|*.*");
};
