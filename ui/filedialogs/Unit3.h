// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/filedialogs/FileDialog.h"

// The save-as dialog "Zapisz jako".
class TForm3 : public FileDialog {
public:
    TForm3(SequenceEditor& editor, QWidget& mainWindow);

    void Button1Click(); // "Zapisz": save under the name in the edit box
    void Button2Click(); // "Anuluj"

    // The name "Zapisz" in the main window proposes, put in the edit box.
    void setFileName(const QString& name);

    static inline const QString Filter = QStringLiteral("sekwencje(*.seq)|*.seq|wszystke(*.*)|*.*");

protected:
    void build() override;
    Places placesNow() const override;
};
