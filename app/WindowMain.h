// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

class QWidget;

// The window program from its command line to the end of its event loop:
// what its main() does, and the start-up benchmark's target too, so that the
// benchmark times the program's own start.
namespace WindowMain {

// beforeShow, if given, sees the main window just before it is first shown.
int run(int argc, char* argv[], const std::function<void(QWidget& mainWindow)>& beforeShow = {});

} // namespace WindowMain
