// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/SequenceEditor.h"
#include "model/StepTable.h"
#include "ui/sequenceview/StepListView.h"

#include <QKeySequence>
#include <QList>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class EditHistory;
class MusicControls;
class MusicTrack;
class PlaybackControl;
class ProfileInUse;
class QAction;
class QCheckBox;
class QHBoxLayout;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class QSplitter;
class PosePanel;
class PosePicture;
struct CommandFrame;
class PoseList;
class RobotProfile;
class QToolBar;
class ClipboardReader;
class Rehearsal;
class RehearsalControls;
class SequenceChart;
class SequenceRun;
class StepListModel;
class Trajectory;
class Transport;

// "Przebieg sekwencji": the whole sequence at a glance, and its editor. A
// list of its steps and the curves of the eight channels as the playback
// engine plays them, with the sequence's length; both follow every edit.
// The focused row of the list is the editor's step (the main window's
// sliders show it); the list's own commands ("Edycja", the context menu and
// the toolbar) insert, store, duplicate, remove, move, copy, cut and paste
// steps, and a cell of A..H or the time is edited in place, each an undo
// step. Created hidden with the other windows and built when first shown,
// so it costs the program's start nothing. Modeless and resizable; closing
// only hides it, and it never disables the main window.
class SequenceView : public QWidget {
    Q_OBJECT

public:
    // A click on a step goes through the history, so that it can be undone.
    // The list and the curves read the program's run; the playhead follows
    // its transport.
    SequenceView(SequenceEditor& editor, EditHistory& history, PlaybackControl& playback, Rehearsal& rehearsal,
        SequenceRun& run, Transport& transport);
    ~SequenceView() override;

    // The step list's headings name the channels as the profile does, now
    // and after each change of it.
    void followProfile(const ProfileInUse& profile);
    // The pose picture shows what the robot gets while anything plays.
    void followFrame(const CommandFrame& frame);
    // Where "Zapisz pozę…" keeps the profile with the new pose (the
    // program's: its file), and how it asks for the pose's name (empty: no
    // pose stored).
    std::function<void(const RobotProfile&)> keepProfile;
    std::function<QString(QWidget* parent)> askPoseName;

    // The sequence's song under the curves, with "Widok → Muzyka".
    void followMusic(MusicTrack& music);

    // The main window's commands that work here too: undo and redo (also in
    // this window's "Edycja"), and the keys of the others (F1, F3, F10).
    void shareActions(QAction* undo, QAction* redo, const QList<QAction*>& others);

    // Null until the window is first shown.
    QLabel* totalLabel = nullptr; // the sequence's length
    std::array<QCheckBox*, ServoCount> legend {}; // a channel's curve shown or not
    QPushButton* fitButton = nullptr; // the whole run in view
    QSplitter* splitter = nullptr; // the curves above, the list and the pose panel below
    QSplitter* listSplitter = nullptr; // the list, the pose panel
    PosePanel* posePanel = nullptr; // the focused step's values
    QSplitter* poseSplitter = nullptr; // the pose panel, the picture
    PosePicture* posePicture = nullptr; // the robot in the pose shown
    PoseList* poseList = nullptr; // "Pozy": the profile's poses
    SequenceChart* chart = nullptr;
    StepListView* stepList = nullptr;
    StepListModel* steps = nullptr;
    QLabel* hoverLabel = nullptr; // what lies under the pointer on the chart
    RehearsalControls* transport = nullptr; // play from a step, loop, speed, tick by tick
    QMenuBar* menuBar = nullptr;
    QMenu* edycjaMenu = nullptr; // "Edycja"
    QMenu* widokMenu = nullptr; // "Widok"
    MusicControls* music = nullptr; // "Widok → Muzyka", the song's label
    QToolBar* toolBar = nullptr;

    // The list's commands, made with the window (before it is built).
    QAction* wstawKrok; // "Wstaw krok", Insert
    QAction* zapiszSuwaki; // "Zapisz suwaki w kroku", Ctrl+Enter
    QAction* powiel; // "Powiel", Ctrl+D
    QAction* usun; // "Usuń", Delete
    QAction* wGore; // "W górę", Alt+Up
    QAction* wDol; // "W dół", Alt+Down
    QAction* kopiuj; // "Kopiuj", Ctrl+C
    QAction* wytnij; // "Wytnij", Ctrl+X
    QAction* wklej; // "Wklej", Ctrl+V: before the focused step
    QAction* wklejZa; // "Wklej za", Ctrl+Shift+V: after it
    QAction* robotFollows; // "Robot podąża": the robot gets a dragged step's pose
    // The side commands on the profile's mirror pairs, disabled (saying
    // why in their tooltips) when it has none.
    QAction* odbij; // "Odbij lewo↔prawo", Ctrl+M
    QAction* kopiujLewa; // "Kopiuj lewą stronę na prawą"
    QAction* kopiujPrawa; // "Kopiuj prawą stronę na lewą"
    QAction* przesunPol; // "Przesuń stronę o pół cyklu"
    // The profile's poses ("Pozy").
    QAction* zapiszPoze; // "Zapisz pozę…": the focused step under a name
    QAction* wstawPoze; // "Wstaw pozę": before the focused step
    QAction* nalozPoze; // "Nałóż pozę na grupę": one group's channels into the selected steps

    bool isBuilt() const { return m_trajectory != nullptr; }
    Trajectory* trajectory() const { return m_trajectory; }

    // The selected rows, in order (the focused one when none is selected).
    std::vector<int> selectedRows() const;
    // The focused row, or -1.
    int focusedRow() const;

    static constexpr const char* Caption = QT_TR_NOOP("Przebieg sekwencji");
    // The most text a paste reads: a full table's text is under it (1024
    // rows of at most 66 characters and the header).
    static constexpr qsizetype PasteLimit = 70 * 1024;

    // Shown (by F3 too while it is up already), the list has the keys.
    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // An action's Polish texts, set again in the language chosen; a profile
    // command's tip is its status tip, shown as its tooltip while it can run.
    struct ActionText {
        QAction* action;
        const char* text;
        const char* tip;
        QKeySequence key;
        bool profileCommand;
    };
    std::vector<ActionText> m_actionTexts;
    void retranslate();
    void retranslateActions();
    void retranslateView();
    void createActions();
    void build();
    void followProfileInList();
    void createProfileActions();
    void showChannelNames();
    void followProfileActions();
    const RobotProfile& robotProfile() const;
    void storePose();
    void buildMusic();
    void buildMenus();
    void restoreSplitter();
    void showPose();
    void followPictureSource();
    void followProfileInPicture();
    ServoPositions picturePose();
    void editPose(int field, int value, int drag);
    void poseDragged(bool dragging);
    void followDraggedStep(int row);
    void followEditor();
    void followSequence();
    void showDocument();
    void scheduleRefresh();
    void refresh();
    int focusedStep() const;
    std::pair<int, int> selectedSteps() const;
    void showFocusedStep(int row);
    void followCurrentStep();
    void select(const StepSelection& selection);
    void runListCommand(const std::function<StepSelection()>& command);
    void nudgeFocusedField(int by);
    void selectFromChart(int step, Qt::KeyboardModifiers modifiers);
    void startPointDrag(int step, int channel);
    void dragPoints(int offset);
    void endPointDrag(bool cancelled);
    void startBoundaryDrag(int step);
    void dragBoundary(std::int64_t tick);
    void endBoundaryDrag(bool cancelled);
    void splitMoveAt(std::int64_t tick);
    void copyToClipboard();
    void paste(bool after);

    SequenceEditor& m_editor;
    EditHistory& m_history;
    PlaybackControl& m_playback;
    Rehearsal& m_rehearsal;
    SequenceRun& m_run;
    Transport& m_transport;
    const ProfileInUse* m_profile = nullptr;
    const CommandFrame* m_frame = nullptr;
    // The picture shows the rehearsal's playhead (stepped, scrubbed, where
    // a run stopped) until another step is focused or dragged.
    bool m_pictureAtPlayhead = false;
    Trajectory* m_trajectory = nullptr; // the run's, once built
    MusicTrack* m_music = nullptr;
    QHBoxLayout* m_musicRow = nullptr; // the transport's row, where the song's label goes
    ClipboardReader* m_clipboard = nullptr;
    QAction* m_undo = nullptr;
    QAction* m_redo = nullptr;
    bool m_refreshPending = false;
    bool m_stale = false; // an edit came while hidden
    // The list's current row is being set by the program (an edit, undo,
    // the main window): the editor is not moved for it.
    bool m_settingRow = false;
    // A point dragged on the curves: the rows it moves, their values of its
    // channel as the drag found them, and which drag it is (each is an undo
    // step of its own).
    struct PointDrag {
        std::vector<int> rows;
        int channel = 0;
        int focus = 0;
        std::vector<int> before;
        int number = 0;
    };
    std::optional<PointDrag> m_pointDrag;
    // A boundary dragged: its step, its time as the drag found it, where its
    // move starts and how many ticks a unit of its time lasts (none: its
    // length does not follow its time).
    struct BoundaryDrag {
        int step = 0;
        std::int32_t before = 0;
        std::int64_t start = 0;
        int ticksPerUnit = 0;
        int number = 0;
    };
    std::optional<BoundaryDrag> m_boundaryDrag;
    int m_drags = 0;
    int m_poseDrag = 0; // the pose panel's drag under way, and its number here
    int m_poseDragNumber = 0;
    bool m_poseSliderDown = false;
    int m_chartAnchor = -1; // where a Shift+click on the curves extends from
};
