// brindlewick-notify.so: the desktop notifications of a run without a window, loaded only for
// --notify (app/NotifyModule.h).
#include "app/NotifyModule.h"
#include "app/RunNotification.h"

#include <type_traits>

extern "C" __attribute__((visibility("default"))) RunTelling*
brindlewick_create_run_notification() {
    static_assert(
        std::is_same_v<decltype(&brindlewick_create_run_notification), CreateRunNotification>);
    return new RunNotification();
}
