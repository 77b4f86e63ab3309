// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/TextRecipe.h"

#include <QObject>
#include <QString>

#include <vector>

// Who speaks in the main window's status field. Each source sets or clears
// only its own text.
enum class StatusSource {
    Editor, // the editing commands: the table is full
    Save, // "Zapisano do pliku …", until the sequence changes or "Nowy"
    Link, // what the robot link found or lost
    Guard, // the servo guard ramping or clamping a rehearsal's poses
    EndStops, // the profile's end stops clamping a frame, whoever made its pose
    Export, // an export's progress, then its result
    Paste, // a clipboard text refused before it was read
    Music, // a song's loading, its companion file refused or not written
};

// The one owner of the main window's status field: the sources tell it
// their texts, and it decides what the field shows.
//
// The field shows the latest text spoken. An ordinary text replaces
// everything before it: when its source clears it, the field goes empty
// and nothing earlier comes back. A passing text (an export's progress)
// stands over what it found, its own source's earlier result included;
// that comes back when the passing text is cleared, unless its source has
// cleared it meanwhile or a later ordinary text has replaced it all. A
// source's new passing text takes the place of its old one.
//
// Each text is kept as its recipe, so that a change of language makes the
// shown one again at once (retranslate()).
//
// No widgets: the main window draws text() whenever changed() comes.
class StatusLine : public QObject {
    Q_OBJECT

public:
    explicit StatusLine(QObject* parent = nullptr);
    ~StatusLine() override;

    // What the field shows: the latest text that stands, or nothing.
    QString text() const;
    // How that text is made.
    TextRecipe recipe() const;

    // The source speaks: its text is shown, and whatever was shown before
    // is over.
    void set(StatusSource source, const TextRecipe& text);
    // The source speaks for a while: its text is shown over the one it
    // finds, which comes back when this one is cleared.
    void setPassing(StatusSource source, const TextRecipe& text);
    // The source takes back the latest of its texts that stands; where that
    // was shown, the field shows what it stood over, or nothing.
    void clear(StatusSource source);
    // The language changed: the shown text is made again in it.
    void retranslate();

signals:
    // text() changed.
    void changed();

private:
    struct Spoken {
        StatusSource source;
        TextRecipe text;
        bool passing;
    };

    void tellIfChanged();

    // Oldest first; the last one is shown. Each one after the first is a
    // passing text standing over the one before it.
    std::vector<Spoken> m_spoken;
    QString m_shown; // text() as last told
};
