// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Makes the process safe for tests: both serial ports lead nowhere unless a
// test points them at a pseudo-terminal, windows render offscreen, and the
// program's settings start empty in a folder of the run's own.
void prepareTestEnvironment();
