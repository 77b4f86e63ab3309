// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/CommandStreams.h"

#include <QString>

// `kinetar beats SONG`: the song's tempo and first beat, then its beats,
// from the audio module at `modulePath`. Exit status 0, or 1 after telling
// why the song cannot be decoded or has too few beats.
namespace BeatsCommand {

int run(const QString& song, const QString& modulePath, const CommandStreams& streams);

// The audio module beside the command program, as installed and in the build tree.
QString modulePath();

} // namespace BeatsCommand
