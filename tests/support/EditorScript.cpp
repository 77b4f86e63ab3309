// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/EditorScript.h"

#include "editor/SequenceEditor.h"

#include <gtest/gtest.h>

#include <sstream>

// Turns a line of words into slider moves and handler calls on the editor, and writes its steps
// back as text for comparison. Words take effect strictly in order, so a slider word must stand
// before the command meant to use it. A failed ASSERT leaves only this function: the caller goes
// on with whatever was done so far.
void runEditorScript(SequenceEditor& editor, const std::string& script)
{
    std::istringstream words(script);
    std::string word;
    while (words >> word) {
        if (word == "dodaj") {
            editor.Button2Click();
        } else if (word == "zapetl") {
            editor.Button1Click();
        } else if (word == "reset") {
            editor.button3Click();
        } else if (word == "nowy") {
            editor.nowy1Click();
        } else if (word == "steps") {
            ADD_FAILURE() << "'steps' without a count";
        } else if (std::isdigit(static_cast<unsigned char>(word[0]))) {
            // The count takes the next word with it; at the end of the script the unit stays empty
            // and the assertion fails.
            std::string unit;
            words >> unit;
            ASSERT_EQ(unit, "steps") << "in: " << script;
            // "3 steps" sets the pairs 0 and 1, 10 and 2, 20 and 3, with one Button2Click after
            // each.
            for (int index = 0; index < std::stoi(word); ++index) {
                editor.ScrollBar3.setPosition(10 * index);
                editor.ScrollBar2.setPosition(index + 1);
                editor.Button2Click();
            }
        } else {
            // Everything after the letter is the number, sign included: "J-3" gives -3.
            const int value = std::stoi(word.substr(1));
            switch (word[0]) {
            case 'T':
                editor.ScrollBar2.setPosition(value);
                break;
            case 'K':
                editor.ScrollBar1.setPosition(value);
                break;
            case 'J':
                editor.ScrollBar11.setPosition(value);
                break;
            default:
                ASSERT_TRUE(word[0] >= 'A' && word[0] <= 'H') << "unknown word " << word;
                // 'A' is index 0, so "C100" moves slider 2 to 100.
                editor.servoSliders()[static_cast<std::size_t>(word[0] - 'A')]->setPosition(value);
            }
        }
    }
}

// Of each step only Servo[0] and Time are shown; a count of 0 gives an empty text.
std::string describeSteps(const SequenceEditor& editor, int count)
{
    std::string out;
    for (int index = 0; index < count; ++index) {
        const TStep& step = editor.step(index);
        out += (index ? " " : "") + std::to_string(index) + ":" + std::to_string(step.Servo[0]) + "/"
            + std::to_string(step.Time);
    }
    return out;
}
