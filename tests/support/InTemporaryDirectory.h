// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Makes a new temporary directory the process's current directory while
// alive (the dialogs start there) and puts the old one back afterwards.
class InTemporaryDirectory {
public:
    InTemporaryDirectory()
        : m_startDirectory(QDir::currentPath())
    {
        EXPECT_TRUE(m_dir.isValid());
        // 0755, so the read-only cases can check as an unprivileged user too.
        QFile::setPermissions(m_dir.path(), QFile::permissions(m_dir.path()) | QFile::ReadOther | QFile::ExeOther);
        EXPECT_TRUE(QDir::setCurrent(m_dir.path()));
    }
    ~InTemporaryDirectory() { QDir::setCurrent(m_startDirectory); }

    QString here() const { return QFileInfo(m_dir.path()).canonicalFilePath(); }
    QString path(const QString& name) const { return here() + QLatin1Char('/') + name; }

private:
    QString m_startDirectory;
    QTemporaryDir m_dir;
};
