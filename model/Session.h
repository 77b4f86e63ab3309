#pragma once

#include "link/CommandFrame.h"
#include "model/StepTable.h"
#include "playback/PlaybackState.h"

// Everything the windows share, in one place: the program owns one Session and
// hands it to each window; a test starts from a fresh one.
struct Session {
    StepTable table;
    CommandFrame frame;
    PlaybackState playback;
};
