// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/AudioModule.h"

#include <QLibrary>
#include <QMutex>

namespace AudioModule {

// Resolves the module's entry function and keeps the engine it gives in statics, under a mutex
// held for the whole call, so that later calls with the same path skip the library.
AudioEngine* engine(const QString& path, QString& error)
{
    static QMutex guard;
    static AudioEngine* loaded = nullptr;
    static QString loadedFrom;
    const QMutexLocker lock(&guard);
    if (loaded != nullptr && loadedFrom == path)
        return loaded;
    // Never unloaded: see the header.
    QLibrary library(path);
    library.setLoadHints(QLibrary::PreventUnloadHint);
    const auto entry = reinterpret_cast<AudioEngineEntryFunction>(library.resolve(AudioEngineEntry));
    if (entry == nullptr) {
        error = QStringLiteral("the audio module cannot be loaded: %1").arg(library.errorString());
        return nullptr;
    }
    // Reached only with a different path, as the same one returned above.
    if (loaded != nullptr) {
        error = QStringLiteral("another audio module is loaded already (%1)").arg(loadedFrom);
        return nullptr;
    }
    loaded = entry();
    loadedFrom = path;
    // A null engine is not kept: the next call resolves and asks again.
    if (loaded == nullptr)
        error = QStringLiteral("the audio module has no engine");
    return loaded;
}

} // namespace AudioModule
