// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdlib>
#include <map>

// Points KINETAR_COM1/KINETAR_COM2 at test devices and puts the previous
// values back when it goes (the test main starts them at paths that do not exist).
class PortEnvironment {
public:
    PortEnvironment() = default;
    PortEnvironment(const PortEnvironment&) = delete;
    PortEnvironment& operator=(const PortEnvironment&) = delete;

    ~PortEnvironment()
    {
        for (const auto& [name, value] : m_saved) {
            if (value.isNull())
                unsetenv(name.constData());
            else
                setenv(name.constData(), value.constData(), 1);
        }
    }

    void point(int portNumber, const QString& devicePath)
    {
        const QByteArray name = "KINETAR_COM" + QByteArray::number(portNumber);
        if (m_saved.find(name) == m_saved.end())
            m_saved[name] = std::getenv(name.constData()) ? QByteArray(std::getenv(name.constData())) : QByteArray();
        setenv(name.constData(), devicePath.toLocal8Bit().constData(), 1);
    }

    void clear(int portNumber)
    {
        point(portNumber, QString());
        unsetenv(("KINETAR_COM" + QByteArray::number(portNumber)).constData());
    }

private:
    std::map<QByteArray, QByteArray> m_saved;
};
