// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "platform/modules/PlatformModules.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QPluginLoader>

namespace platform {

namespace {

// Finds plugin libraries by module name and keeps the outcome in one table for the whole process.
// loadModule() answers from the table once an instance exists; otherwise it walks the search path,
// loads the file and stores either the instance or an error text. isModuleLoaded() reads the same
// table without loading anything.
struct Entry {
    QPluginLoader *loader = nullptr;
    LoadedModule loaded;
};

QHash<QString, Entry> &modules()
{
    static QHash<QString, Entry> loaded;
    return loaded;
}

QString fileName(const QString &name)
{
    return QStringLiteral("libvelmora-%1.so").arg(name);
}

} // namespace

QStringList moduleSearchPath()
{
    // A packager (or a test) may name the folders instead.
    const QString overridden = qEnvironmentVariable("VELMORA_MODULE_PATH");
    // The override replaces the default folders altogether. Empty parts are skipped, so "/a::/b"
    // gives /a and /b.
    if (!overridden.isEmpty())
        return overridden.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    QStringList folders;
    const QString appDir = QCoreApplication::applicationDirPath();
    if (!appDir.isEmpty()) {
        folders << appDir;
        // For a program in /opt/x/bin this is /opt/x/lib/velmora.
        folders << QDir::cleanPath(appDir + QStringLiteral("/../lib/velmora"));
    }
#ifdef VELMORA_MODULE_BUILD_DIR
    folders << QStringLiteral(VELMORA_MODULE_BUILD_DIR);
#endif
    folders.removeDuplicates();
    return folders;
}

LoadedModule loadModule(const QString &name)
{
    Entry &entry = modules()[name];
    if (entry.loaded.instance)
        return entry.loaded;
    // A module that could not be loaded is looked for again next time: it may have been installed since.
    entry.loaded.error.clear();

    QString path;
    for (const QString &folder : moduleSearchPath()) {
        const QFileInfo candidate(QDir(folder).filePath(fileName(name)));
        // The first file found settles the search; if it then fails to load, later folders are not
        // tried.
        if (candidate.isFile()) {
            path = candidate.absoluteFilePath();
            break;
        }
    }
    if (path.isEmpty()) {
        entry.loaded.error =
            QStringLiteral("找不到组件 %1（%2）").arg(fileName(name), moduleSearchPath().join(QLatin1String("; ")));
        qWarning("module %s not found", qPrintable(fileName(name)));
        return entry.loaded;
    }
    // The loader lives as long as the process: a module is never unloaded.
    if (!entry.loader)
        entry.loader = new QPluginLoader(QCoreApplication::instance());
    // Set on each attempt, since a retry reuses the loader and may have found another path.
    entry.loader->setFileName(path);
    // The hint must be in place before instance(), which loads the library.
    entry.loader->setLoadHints(QLibrary::PreventUnloadHint);
    entry.loaded.instance = entry.loader->instance();
    if (!entry.loaded.instance) {
        entry.loaded.error = QStringLiteral("组件 %1 无法加载：%2").arg(fileName(name), entry.loader->errorString());
        qWarning("module %s: %s", qPrintable(path), qPrintable(entry.loader->errorString()));
    }
    return entry.loaded;
}

bool isModuleLoaded(const QString &name)
{
    // constFind() adds no entry for an unknown name, as operator[] would. A failed attempt leaves
    // an entry without an instance, which counts as not loaded.
    const auto it = modules().constFind(name);
    return it != modules().constEnd() && it->loaded.instance;
}

} // namespace platform
