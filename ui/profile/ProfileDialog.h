// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/RobotProfile.h"

#include <QDialog>

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

// "Profil robota": the robot at hand as its builder knows it. Per channel
// its name, end stops, centre, whether it turns the other way and its
// mirror; groups of channels; the robot's name. "Importuj…" fills the
// dialog from a profile file, "Eksportuj…" writes what it shows to one.
// A mirror chosen for a channel is paired both ways at once. For the
// sequence view's picture: the robot's template and, per channel, the
// joint it drives with the angles its end stops mean.
// OK takes only a profile that holds together: otherwise the fault is
// named in a box and the dialog stays. The poses of a profile pass through
// unchanged.
class ProfileDialog : public QDialog {
    Q_OBJECT

public:
    explicit ProfileDialog(QWidget* parent = nullptr);

    void setProfile(const RobotProfile& profile);
    RobotProfile profile() const;

    // Reads the file into the dialog; false, with the refusal in a box,
    // when it is no profile (the dialog then stays as it was).
    bool importFrom(const QString& path);
    // Writes the dialog's profile to the file; false, with the reason in a
    // box, when it does not hold together or cannot be written.
    bool exportTo(const QString& path);
    // The file last imported, empty when none: OK keeps its profile as a new one.
    const QString& importedPath() const { return m_imported; }

    // Asks for a file to read (save false) or write; empty when cancelled.
    // Qt's own file dialog unless set otherwise.
    std::function<QString(bool save)> choosePath;

    QLineEdit* robotName = nullptr;
    std::array<QLineEdit*, ServoCount> names {};
    std::array<QSpinBox*, ServoCount> minimum {};
    std::array<QSpinBox*, ServoCount> maximum {};
    std::array<QSpinBox*, ServoCount> centre {};
    std::array<QCheckBox*, ServoCount> reversed {};
    std::array<QComboBox*, ServoCount> mirror {};
    QComboBox* pictureTemplate = nullptr;
    std::array<QComboBox*, ServoCount> joint {};
    std::array<QSpinBox*, ServoCount> angleMin {};
    std::array<QSpinBox*, ServoCount> angleMax {};
    QTableWidget* groups = nullptr;
    QPushButton* addGroup = nullptr;
    QPushButton* removeGroup = nullptr;
    QPushButton* importButton = nullptr;
    QPushButton* exportButton = nullptr;
    QDialogButtonBox* buttons = nullptr;

    static inline const QString Caption = QStringLiteral("Profil robota"); // in Polish

    void accept() override;

protected:
    void changeEvent(QEvent* event) override;

private:
    // The dialog's own texts in the language chosen (the names a user gave stay).
    void retranslate();
    QLabel* m_nameLabel = nullptr;
    QLabel* m_pictureLabel = nullptr;
    QList<QLabel*> m_headings;
    std::array<QLabel*, ServoCount> m_servoNames {};
    QLabel* m_groupsLabel = nullptr;
    // The profile shown, or its fault's text in `fault`.
    RobotProfile shown(QString* fault) const;
    void refuse(const QString& text);
    // Channel k's mirror was chosen: its partner mirrors it back, and
    // whatever mirrored either of them before lets go.
    void pairMirror(int k);
    // The joint lists offer the chosen template's joints, each keeping its
    // joint where the template has it.
    void offerJoints();

    bool m_pairing = false;
    QList<NamedPose> m_poses;
    QString m_imported;
};
