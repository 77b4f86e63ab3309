// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QPixmap>

// The program's own icon: a 32 x 32, 16-colour robot head with transparent
// corners. It is the application's window icon and the picture of "O programie".
namespace AppIcon {

QPixmap pixmap();
QIcon icon();

} // namespace AppIcon
