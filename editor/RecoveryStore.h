// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class MusicTrack;
class SequenceEditor;

// Keeps the unsaved sequence on disk while the program runs, so that a
// program killed, ended by a signal or cut off by a power loss loses at most
// the last second of editing; and finds what such a program left behind.
//
// In its folder (by default $XDG_STATE_HOME/kinetar, see defaultDirectory())
// each running program has files of its own, named after its process id
// (KEY is "4711", or "4711-2" should that name be taken):
//   KEY.seq   the unsaved sequence, a valid .seq file;
//   KEY.name  the program name it had (under "PROGRAM"), UTF-8;
//   KEY.kinetar  the sequence's song, as a companion file beside a .seq
//             holds it but with the song's full path; only while there is
//             a song (copies of older programs have none);
//   KEY.lock  held with flock() while the program runs. The kernel lets go
//             of it when the process ends however it ends, so a free lock
//             tells a later start that the writer is gone, even after a
//             reboot has handed its process id to another program.
// The files are written through SafeFileWriter. Whenever the sequence
// changes while it is unsaved, it is written at most once a second and
// always after the last change, on a thread of its own; the GUI thread only
// copies the 20 KiB of the table. Once nothing is unsaved (saved, opened
// anew, undone back to the saved state) the files go, and so they do when
// the program ends normally (this object's end). A termination signal calls
// keepForNextStart() instead.
class RecoveryStore : public QObject {
    Q_OBJECT

public:
    RecoveryStore(SequenceEditor& editor, const QString& directory, QObject* parent = nullptr);
    // The program ends normally: its files are removed.
    ~RecoveryStore() override;
    RecoveryStore(const RecoveryStore&) = delete;
    RecoveryStore& operator=(const RecoveryStore&) = delete;

    // $XDG_STATE_HOME/kinetar, or ~/.local/state/kinetar where that variable
    // is unset, empty or not an absolute path (as the XDG rules say).
    static QString defaultDirectory();
    // The song goes into the copy with the sequence from now on, and a
    // recovered sequence brings its song back into `music`.
    void followMusic(MusicTrack& music);
    QString directory() const { return m_directory; }
    // This program's files; empty until it has first written.
    QString sequenceFile() const;
    QString nameFile() const;

    // Least time between two writes.
    static constexpr int WriteInterval = 1000; // ms

    // Hands the state of the sequence to the writer now rather than once the
    // interval has passed: the unsaved sequence if it differs from what was
    // last handed over, or the removal of the files when nothing is unsaved.
    void flush();

    // Asked to end by the system: the unsaved sequence is handed to the
    // writer at once (after any write under way) and kept for the next start;
    // from now on nothing is written or removed. Waits for the write at most
    // patience (a frozen filesystem, a dead network home may never answer):
    // false when it did not end in time, and then this object must not be
    // destroyed (its writer may still be in the system's hands) and the
    // program ends without it. Failures go to the standard error: no one
    // may be there to read a box.
    bool keepForNextStart(std::chrono::milliseconds patience = KeepPatience);
    static constexpr std::chrono::milliseconds KeepPatience { 2000 };

    // A sequence that a program which no longer runs left unsaved. No
    // descriptor is held for it (a thousand of them must not use up the
    // process's descriptors): its writer's lock is taken again for a moment
    // when it is recovered or discarded, and one that another program has
    // taken meanwhile is left to that program.
    class Leftover {
    public:
        Leftover(const Leftover&) = delete;
        Leftover& operator=(const Leftover&) = delete;

        QString sequenceFile() const { return m_key + QStringLiteral(".seq"); }
        QString programName() const { return m_programName; }
        QDateTime written() const { return m_written; } // the last write, local time
        // Removes its files (the lock last) unless another program has taken it up.
        void discard();

    private:
        friend class RecoveryStore;
        Leftover(QString key, QString programName, QDateTime written);

        QString m_key; // the files' path without the extension
        QString m_programName;
        QDateTime m_written;
    };

    // The newest leftovers in the folder whose writers no longer run, at most
    // limit of them, newest first; the older ones wait until these are gone.
    // Files without a sequence and temporary files that dead writers left are
    // removed on the way. A folder that this object would refuse to write
    // into (another user's, one that others may write to) is not read at
    // all: what stands there may have been planted.
    std::vector<std::unique_ptr<Leftover>> findLeftovers(std::size_t limit = MaxOffered) const;
    static constexpr std::size_t MaxOffered = 50;

    // Takes a leftover into the editor as unsaved work under its old name,
    // writes it as this program's own at once and only then discards the
    // leftover. A leftover that cannot be read, or that another program has
    // taken up meanwhile, changes nothing (RunError, its text in Polish).
    // Should our own copy fail, the error box says so and the leftover stays.
    void recover(Leftover& leftover);

signals:
    // A write of the writer's thread has reached the disk. (A failed one goes
    // to the error box, once in a row: after a success, a failure is told again.)
    void stored();

private:
    // What the files should hold: nothing, or an unsaved sequence.
    struct Content {
        QByteArray sequence;
        QByteArray programName;
        QByteArray song; // the song companion's text, or empty: none
        bool operator==(const Content&) const = default;
    };
    using State = std::optional<Content>;
    // Numbered, so that an older state never overwrites a newer one.
    struct Job {
        std::uint64_t number = 0;
        State state;
    };

    void changed();
    // Writes the state as it stands on this thread, after any write under way.
    void writeNow();
    State current() const;
    void writerLoop();
    // Brings the files to the state; called with m_diskMutex held. Throws InOutError.
    void apply(const State& state);
    void openKey();
    void removeOwnFiles();
    void report(const QString& text);

    SequenceEditor& m_editor;
    MusicTrack* m_music = nullptr;
    const QString m_directory;
    QTimer m_timer;
    QElapsedTimer m_sinceHanded;
    std::optional<State> m_handed; // the state last handed to the writer
    bool m_keeping = false; // after a termination signal
    bool m_failureTold = false;

    // Between the GUI thread and the writer: the state waiting to be written.
    std::mutex m_queueMutex;
    std::condition_variable m_wake;
    std::optional<Job> m_pending;
    std::uint64_t m_lastJob = 0;
    std::uint64_t m_finishedJob = 0; // the last job the writer is done with, written or failed
    QString m_finishedFailure; // why it failed, or empty
    std::condition_variable m_finished;
    bool m_stopping = false;
    // Held by whichever thread touches the files, and for what it guards below.
    mutable std::mutex m_diskMutex;
    std::uint64_t m_appliedJob = 0;
    QString m_key; // the own files' path without the extension; empty until first needed
    int m_lock = -1;
    std::optional<QByteArray> m_writtenName; // the name file as last written
    std::optional<QByteArray> m_writtenSong; // the song file as last written (empty: removed)
    std::thread m_writer; // last: it starts once everything above is ready
};
