// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "audio/AudioEngine.h"

#include <QString>

// The audio module, loaded the first time a song is opened (never at the
// program's start) and kept until the process ends: Qt Multimedia and
// GStreamer keep state of their own that does not survive an unload.
namespace AudioModule {

// The module's file name, kept beside the programs.
inline const QString FileName = QStringLiteral("kinetar-audio.so");

// The engine of the module at `path`; null with the reason in `error`
// when it cannot be loaded. Loaded once per process; any thread may ask.
AudioEngine* engine(const QString& path, QString& error);

} // namespace AudioModule
