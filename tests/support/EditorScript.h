// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

class SequenceEditor;

// Drives the editor as a user at the main window would, from a line of
// words: "A100" .. "H511" set a servo slider, "T5" the step-time slider,
// "K2" the step slider, "J-3" the trim; "dodaj", "zapetl", "reset" and
// "nowy" are the commands. "5 steps" records steps 0..4 with A = 10 * index
// and time index + 1. An unknown word fails the test.
void runEditorScript(SequenceEditor& editor, const std::string& script);

// The steps 0..count-1 as "index:A/time" words, e.g. "0:100/5 1:200/3".
std::string describeSteps(const SequenceEditor& editor, int count);
