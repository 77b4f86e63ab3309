// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QObject>

#include <optional>

class MusicTrack;
class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QWidget;
class SequenceChart;
class StepListModel;

// The sequence view's song: "Widok → Muzyka" (load, remove, the tempo typed,
// doubled, halved or tapped with T, the unit of the step times), a song's
// file dropped on the window, the first beat dragged on the curves, and a
// label with the song and its tempo. What it sets is the track's (core);
// the chart and the list draw it.
class MusicControls : public QObject {
    Q_OBJECT

public:
    MusicControls(MusicTrack& music, SequenceChart& chart, StepListModel& steps, QWidget& window);

    QMenu* menu = nullptr; // "Muzyka"
    QAction* wczytaj = nullptr; // "Wczytaj…"
    QAction* usun = nullptr; // "Usuń muzykę"
    QAction* tempo = nullptr; // "Tempo…"
    QAction* doubled = nullptr; // "Tempo ×2"
    QAction* halved = nullptr; // "Tempo ÷2"
    QAction* tapTempo = nullptr; // T
    QAction* unitBeat = nullptr; // "1 uderzenie"
    QAction* unitHalfBeat = nullptr; // "½ uderzenia"
    QAction* unitHalfSecond = nullptr; // "0,5 s (jak START)"
    QAction* mutedWhenSlow = nullptr; // "Wycisz muzykę poniżej 100 %": else slowed
    QLabel* label = nullptr; // the song's name, its tempo, its loading

    // A press within this many pixels of the first beat's line takes it.
    static constexpr double FirstBeatGrip = 4;
    static constexpr const char* Filter = QT_TR_NOOP("Muzyka (*.wav *.flac *.ogg *.oga *.mp3);;Wszystkie pliki (*)");

    // The menu's and the label's texts in the language now chosen.
    void retranslate();

    // The tap key pressed now (tests give the time).
    void tap(std::optional<double> seconds = std::nullopt);
    // A song's file chosen or dropped.
    void load(const QString& fileName);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QMenu* m_unitsMenu = nullptr; // "Jednostka czasu"
    void setTexts();
    void chooseFile();
    void typeTempo();
    void follow();
    bool dropEvent(QEvent* event);
    bool chartEvent(QEvent* event);

    MusicTrack& m_music;
    SequenceChart& m_chart;
    // The chart's viewport, whose events are watched: compared, never asked,
    // as its last events come while the chart is being destroyed.
    QObject* m_chartArea = nullptr;
    StepListModel& m_steps;
    QWidget& m_window;
    QActionGroup* m_units = nullptr;
    QElapsedTimer m_tapClock;
    // The first beat taken on the curves: where, and the grid's first beat then.
    std::optional<double> m_dragX;
    double m_dragFirstBeat = 0;
};
