// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <Qt>

// The frame of the program's small fixed windows (the playback window, the
// About window, the message boxes): a fixed single border and only the close
// box in the title bar. CustomizeWindowHint keeps Qt from adding the
// minimise and maximise boxes of an ordinary window; the fixed size (the
// window's setFixedSize, or a message box's own) tells the window manager
// that the window is neither resized nor maximised.
namespace WindowFrames {

inline constexpr Qt::WindowFlags OnlyCloseBox = Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
    | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;

inline constexpr Qt::WindowFlags FixedWindow = Qt::Window | OnlyCloseBox;
inline constexpr Qt::WindowFlags MessageBox = Qt::Dialog | OnlyCloseBox;

} // namespace WindowFrames
