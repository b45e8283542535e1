#include "ClearList.h"

#include "FileListModel.h"

#include "BusyState.h"
#include "platform/ErrorTrap.h"

void clearEntries(Dialogs& dialogs, const QString& tag, FileListModel& list,
                  const BusyState& window) {
    ErrorTrap trap(dialogs, tag);
    if (trap.test(100, [&] { return window.isBusy(); }))
        return;
    trap.at(100, [&] { list.clear(); });
}
