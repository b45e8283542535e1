/*
 * Casts the entry point to the notifier factory and wraps what it makes; null when there is no
 * entry point, with why already set.
 */
#include "NotifyModule.h"

#include "ModuleEntry.h"

std::unique_ptr<RunTelling> loadRunNotification(QString& why) {
    const auto create = reinterpret_cast<CreateRunNotification>(
        moduleEntryPoint(kNotifyModuleName, kCreateRunNotificationSymbol, why));
    return create ? std::unique_ptr<RunTelling>(create()) : nullptr;
}
