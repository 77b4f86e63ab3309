// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/SequenceExport.h"
#include "model/BackgroundTask.h"
#include "model/TextRecipe.h"

#include <QObject>
#include <QString>

class SequenceEditor;
class SequenceRun;

// Runs "Eksportuj…" on a thread of its own, from a copy of the sequence taken
// when it starts: a trajectory of a full table is some 100 MB, and the robot
// is answered from the event loop, which must not wait for the disk. The
// editor stays usable meanwhile; what it does after the start is not in the
// file.
//
// The status line shows how far the export has got ("Eksport do pliku
// taniec.csv: 42%") over what it showed before, then "Wyeksportowano do pliku
// taniec.csv". A failure goes to the error box (ErrorSink) with its reason,
// and the progress goes from the status line, which shows again what the
// progress stood over; the old file stays as it was. One export runs
// at a time: starting another meanwhile is refused. Destroying the exporter
// (the program ends) stops a running export and waits for it: the temporary
// file goes and the target keeps its old content.
class SequenceExporter : public QObject {
    Q_OBJECT

public:
    // The trajectory's ticks come from the program's run where one is given.
    explicit SequenceExporter(SequenceEditor& editor, SequenceRun* run = nullptr, QObject* parent = nullptr);
    ~SequenceExporter() override;
    SequenceExporter(const SequenceExporter&) = delete;
    SequenceExporter& operator=(const SequenceExporter&) = delete;

    bool isRunning() const { return m_running; }

    // Starts writing the sequence as it stands now. Refused with a RunError
    // while another export runs.
    void start(const SequenceExport::Target& target);
    // The channels' names the C header's comments give (the robot's profile).
    void setChannelNames(const std::array<QString, ServoCount>& names) { m_channelNames = names; }

    static constexpr const char* ExportedSource = QT_TRANSLATE_NOOP("SequenceExporter", "Wyeksportowano do pliku %1");
    static inline const QString ExportedMessage = QStringLiteral("Wyeksportowano do pliku ");
    // "Eksport do pliku taniec.csv…", then with the share done: "…: 42%".
    static TextRecipe progressText(const QString& shownName, int percent = -1);

signals:
    void runningChanged(bool running);
    // The export has ended: written, failed (the error already reported) or stopped.
    void finished(bool written);

private:
    void showProgress(int percent);
    void finish(BackgroundTask::Result<void> written);

    SequenceEditor& m_editor;
    SequenceRun* m_run;
    bool m_running = false;
    QString m_shownName; // the target's display name
    std::array<QString, ServoCount> m_channelNames;
    BackgroundTask m_export; // last: it goes first
};
