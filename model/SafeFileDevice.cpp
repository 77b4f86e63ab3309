// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/SafeFileDevice.h"

#include <QByteArrayView>

SafeFileDevice::SafeFileDevice(const QString& path)
    : m_writer(path)
{
    // Unbuffered, so bytes reach writeData during the write call and none wait in the device at
    // commit().
    QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

SafeFileDevice::~SafeFileDevice() = default;

void SafeFileDevice::rethrowFailure() const
{
    if (m_failure)
        throw *m_failure;
}

void SafeFileDevice::commit()
{
    // Comes first, since a failed write may have left only part of its bytes in the temporary
    // file.
    rethrowFailure();
    m_writer.commit();
    QIODevice::close();
}

qint64 SafeFileDevice::readData(char*, qint64)
{
    return -1;
}

qint64 SafeFileDevice::writeData(const char* data, qint64 size)
{
    // No exception crosses Qt's code: the writer's is kept and reported as -1.
    if (m_failure)
        return -1;
    try {
        m_writer.write(QByteArrayView(data, size));
    } catch (const InOutError& error) {
        m_failure = error;
        setErrorString(QString::fromStdString(error.what()));
        return -1;
    }
    // The writer stores all bytes or throws, so a partial count is never returned.
    return size;
}
