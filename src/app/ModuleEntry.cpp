/*
 * Finds a module with findHelperProgram, starting from the program's own folder, then opens it
 * with dlopen and looks up one symbol with dlsym; why is set only when this fails.
 */
#include "ModuleEntry.h"

#include "platform/DataFiles.h"

#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

void* moduleEntryPoint(const char* moduleName, const char* symbol, QString& why) {
    // The program's real folder, also when started through a link.
    const QString folder = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    const QString name = QString::fromLatin1(moduleName);
    const QString module = findHelperProgram(folder, name);
    if (module.isEmpty()) {
        why = QStringLiteral("%1 is neither beside the program nor in ../libexec/brindlewick")
                  .arg(name);
        return nullptr;
    }
    // The handle is never closed, so the module stays loaded.
    void* loaded = dlopen(QFile::encodeName(module).constData(), RTLD_LAZY | RTLD_LOCAL);
    void* entry = loaded ? dlsym(loaded, symbol) : nullptr;
    if (!entry) {
        // If loading failed, dlsym never ran, so dlerror reports dlopen's failure; otherwise it
        // reports dlsym's.
        const char* error = dlerror();
        why = error ? QString::fromLocal8Bit(error) : QStringLiteral("it has no entry point");
    }
    return entry;
}
