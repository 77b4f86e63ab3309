// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/BackgroundTask.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// The clipboard's text for a paste, as UTF-8, refused when it is longer than
// the paste can use before it is read whole. Qt's clipboard reads whatever
// another program offers into memory, however large, and waits for a program
// that never answers (three times 5 s). Text this program put there, or that
// the platform holds in this process, is taken from Qt at once; another X
// program's is asked for on a thread of its own, over a display connection
// of its own: the size the owner announces is looked at before the text is
// fetched, and an owner that does not answer within two seconds is given up.
class ClipboardReader : public QObject {
    Q_OBJECT

public:
    // The text, or the reason for the status bar why there is none.
    struct Result {
        std::optional<QByteArray> text;
        QString refusal;
    };
    using Done = std::function<void(const Result&)>;

    ClipboardReader(qsizetype limit, QObject* parent = nullptr);
    ~ClipboardReader() override;

    // Reads the clipboard; `done` runs on this object's thread, at once or
    // once another program has answered. False (nothing done) while a
    // reading is still under way.
    bool read(Done done);

    // The refusals' Polish sources, which the reading's thread hands over
    // and the window's thread shows in the language chosen.
    static constexpr const char* TooLargeSource
        = QT_TR_NOOP("Nie wklejono: tekst w schowku jest większy niż pełna tabela kroków (ponad %1 KB)");
    static constexpr const char* NoAnswerSource
        = QT_TR_NOOP("Nie wklejono: program, który trzyma schowek, nie odpowiada");
    static inline const QString TooLargeText = QString::fromUtf8(TooLargeSource);
    static inline const QString NoAnswerText = QString::fromUtf8(NoAnswerSource);

private:
    Result translated(Result result) const;
    qsizetype m_limit;
    bool m_reading = false;
    BackgroundTask m_asking; // another program for its text; last: it goes first
};
