// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/filedialogs/FileDialog.h"

class EditHistory;

// The open dialog "Otwórz". Loading is an editing command: it can be undone.
class TForm2 : public FileDialog {
public:
    TForm2(EditHistory& history, QWidget& mainWindow);

    void Button1Click(); // "Anuluj"
    void Button2Click(); // "Otwórz": load the file named in the edit box

    static inline const QString Filter = QStringLiteral("sekwencje(*.seq)|*.seq|wszystkie(*.*)|*.*");

protected:
    void build() override;
    Places placesNow() const override;

private:
    EditHistory& m_history;
};
