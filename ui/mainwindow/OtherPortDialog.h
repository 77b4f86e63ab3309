// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;
class RobotLink;

// "Inny port…": a device path typed or browsed for, looked at (a terminal
// that may be opened, see TerminalDevice) and then handed to the robot link
// to open. The dialog stays until the link has opened it (it then closes) or
// it is refused (the reason shows under the path, which can be changed).
class OtherPortDialog : public QDialog {
    Q_OBJECT

public:
    OtherPortDialog(RobotLink& robot, QWidget* parent);

    // Shows the dialog with this path in its edit box, selected.
    void showWith(const QString& path);

    QLineEdit* path = nullptr;
    QPushButton* browse = nullptr;
    QLabel* reason = nullptr; // why the last path was refused, or what is being done
    QDialogButtonBox* buttons = nullptr;

    static inline const QString Caption = QStringLiteral("Inny port"); // in Polish

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    QLabel* m_prompt = nullptr;
    void tryPath();
    void examined(const QString& devicePath, int refusal);
    void browseForDevice();
    void settled(const QString& devicePath, const QString& refusal, bool accepted);

    RobotLink& m_robot;
    QString m_trying; // the path handed to the link, its answer awaited
};
