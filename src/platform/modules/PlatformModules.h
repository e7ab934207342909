// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The web view, playback and the audio/video engine live in modules of their own (Qt plugins named
// libvelmora-<name>.so), loaded the first time a window needs them, so that starting the client maps none of the
// libraries behind them. A module is looked for next to the executable, in the installed layout (../lib/velmora
// beside bin/) and in the build tree's module folder, or only in the folders VELMORA_MODULE_PATH names (separated by
// ':') when it is set. Once loaded a module stays loaded; one that could not be loaded is looked for again.

#include <QObject>
#include <QString>
#include <QStringList>

namespace platform {

struct LoadedModule {
    QObject *instance = nullptr; // the module's entry object, owned by the loader
    QString error; // why it could not be loaded, in the user's language; empty when loaded
};

// Loads a module (once; later calls return the loaded module). Main thread only.
[[nodiscard]] LoadedModule loadModule(const QString &name);

// The module's entry object as its interface, or nullptr with the reason in `error`.
template <class Interface> Interface *moduleInterface(const QString &name, QString *error = nullptr)
{
    const LoadedModule loaded = loadModule(name);
    auto *entry = qobject_cast<Interface *>(loaded.instance);
    if (error)
        *error =
            entry ? QString() : (loaded.error.isEmpty() ? QStringLiteral("组件 %1 版本不符").arg(name) : loaded.error);
    return entry;
}

// The folders looked in, first match wins.
[[nodiscard]] QStringList moduleSearchPath();

// Whether a module has been loaded in this process (start-up checks).
[[nodiscard]] bool isModuleLoaded(const QString &name);

} // namespace platform
