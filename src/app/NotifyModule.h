#pragma once

#include "RunTelling.h"

#include <QString>

#include <memory>

// Desktop notifications live in a module of their own, brindlewick-notify.so, with Qt D-Bus and
// the D-Bus library, which only a run with --notify loads.

// The module's entry point: a new notifier, owned by the caller.
extern "C" {
using CreateRunNotification = RunTelling* (*)();
}
inline constexpr char kCreateRunNotificationSymbol[] = "brindlewick_create_run_notification";
inline constexpr char kNotifyModuleName[] = "brindlewick-notify.so";

// Loads the module, beside the program (a build) or in ../libexec/brindlewick (an installation),
// and makes a notifier; nothing when it cannot, with why.
std::unique_ptr<RunTelling> loadRunNotification(QString& why);
