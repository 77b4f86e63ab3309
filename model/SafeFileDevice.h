// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/RunError.h"
#include "model/SafeFileWriter.h"

#include <QIODevice>
#include <QString>

#include <optional>

// SafeFileWriter as a write-only device, for writers that stream into a
// QIODevice (a trajectory of a hundred megabytes is never held whole): the
// bytes go into the temporary file as they come, and commit() puts the file
// in place of the target. Until then the target keeps its old content, and
// a device destroyed without commit() removes its temporary file.
//
// A failed write returns -1 to the writer, as devices do; the InOutError
// behind it, with the system's reason, is kept for rethrowFailure().
class SafeFileDevice : public QIODevice {
public:
    // Checks the target and creates the temporary file (throws as
    // SafeFileWriter does); the device is open for writing.
    explicit SafeFileDevice(const QString& path);
    ~SafeFileDevice() override;

    bool isSequential() const override { return true; }

    // Throws the failure of an earlier write, if one failed.
    void rethrowFailure() const;
    // Puts what was written in place of the target; refused after a failed write.
    void commit();

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    SafeFileWriter m_writer;
    std::optional<InOutError> m_failure;
};
