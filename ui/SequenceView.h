// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/StepTable.h"

#include <QWidget>

#include <array>
#include <memory>

class EditHistory;
class PlaybackControl;
class QCheckBox;
class QLabel;
class QPushButton;
class QSplitter;
class QTableView;
class SequenceChart;
class SequenceEditor;
class StepListModel;
class Trajectory;

// "Przebieg sekwencji": the whole sequence at a glance. A list of its steps
// and the curves of the eight channels as the playback engine plays them,
// with the sequence's length; both follow every edit, and a click on a step
// moves the editor there. Created hidden with the other windows and built
// when first shown, so it costs the program's start nothing. Modeless and
// resizable; closing only hides it, and it never disables the main window.
class SequenceView : public QWidget {
public:
    // A click on a step goes through the history, so that it can be undone.
    SequenceView(SequenceEditor& editor, EditHistory& history, PlaybackControl& playback);
    ~SequenceView() override;

    // Null until the window is first shown.
    QLabel* totalLabel = nullptr; // the sequence's length
    std::array<QCheckBox*, ServoCount> legend {}; // a channel's curve shown or not
    QPushButton* fitButton = nullptr; // the whole run in view
    QSplitter* splitter = nullptr;
    SequenceChart* chart = nullptr;
    QTableView* stepList = nullptr;
    StepListModel* steps = nullptr;
    QLabel* hoverLabel = nullptr; // what lies under the pointer on the chart

    bool isBuilt() const { return m_trajectory != nullptr; }
    Trajectory* trajectory() const { return m_trajectory.get(); }

    static inline const QString Caption = QStringLiteral("Przebieg sekwencji");

protected:
    void showEvent(QShowEvent* event) override;

private:
    void build();
    void followEditor();
    void showDocument();
    void scheduleRefresh();
    void refresh();

    SequenceEditor& m_editor;
    EditHistory& m_history;
    PlaybackControl& m_playback;
    std::unique_ptr<Trajectory> m_trajectory;
    bool m_refreshPending = false;
    bool m_stale = false; // an edit came while hidden
};
