// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/RobotProfile.h"

#include <QObject>
#include <QString>

// The robot profile the program uses now and the file it is kept in (empty
// for the default profile, which no file holds); what shows the channels'
// names follows changed().
class ProfileInUse : public QObject {
    Q_OBJECT

public:
    const RobotProfile& profile() const { return m_profile; }
    const QString& path() const { return m_path; }
    void set(const RobotProfile& profile, const QString& path);

signals:
    void changed();

private:
    RobotProfile m_profile;
    QString m_path;
};
