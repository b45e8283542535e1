#include "NotifyModule.h"

#include "platform/DataFiles.h"

#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

std::unique_ptr<RunTelling> loadRunNotification(QString& why) {
    const QString folder = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    const QString name = QString::fromLatin1(kNotifyModuleName);
    const QString module = findHelperProgram(folder, name);
    if (module.isEmpty()) {
        why = QStringLiteral("%1 is neither beside the program nor in ../libexec/brindlewick")
                  .arg(name);
        return nullptr;
    }
    // Loaded for good: the notifier's code must outlive it, to the program's end.
    void* loaded = dlopen(QFile::encodeName(module).constData(), RTLD_LAZY | RTLD_LOCAL);
    const auto create =
        loaded
            ? reinterpret_cast<CreateRunNotification>(dlsym(loaded, kCreateRunNotificationSymbol))
            : nullptr;
    if (!create) {
        why = QString::fromLocal8Bit(dlerror());
        return nullptr;
    }
    return std::unique_ptr<RunTelling>(create());
}
