// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/WindowMain.h"

// Hands the command line to WindowMain::run and returns its exit status.
int main(int argc, char* argv[])
{
    return WindowMain::run(argc, argv);
}
