// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The ports the user chose, the latest first, kept in the settings for the
// next start: the last one with its USB serial number (so that it is found
// again under another name), and the last few for the "Robot" menu. A
// pseudo-terminal's own name (/dev/pts/3) is kept for this run only: the
// system gives its number to whichever terminal opens next, somebody's shell
// perhaps. Such a name found in the settings (left by an older version) is
// dropped. A link to one (the simulator's --link) is a name of the user's
// and is kept; what it leads to is looked at whenever it is opened.
// Where they are kept is the settings' business above this layer: they come
// in as Stored and go out through the keeper after each choice.
class RememberedPorts {
public:
    static constexpr int MaxRecent = 5;

    // As kept: `last` and `serialNumber` empty and `recent` empty when none.
    struct Stored {
        QString last;
        QString serialNumber;
        QStringList recent;
    };
    using Keeper = std::function<void(const Stored&)>;

    explicit RememberedPorts(const Stored& stored = {}, Keeper keeper = {});

    // The port chosen last, for the next start (empty when that was a
    // pseudo-terminal's own name in an earlier run).
    QString last() const { return m_last; }
    QString lastSerialNumber() const { return m_lastSerial; }
    // Newest first, at most MaxRecent, each name once.
    const QStringList& recent() const { return m_recent; }

    void remember(const QString& path, const QString& serialNumber);

private:
    void save() const;

    Keeper m_keeper;
    QStringList m_recent;
    QString m_last;
    QString m_lastSerial;
};
