#include "ClearList.h"

#include "FileListModel.h"

#include "platform/ErrorTrap.h"
#include "platform/MousePointer.h"

void ClearList(Dialogs& dialogs, const QString& tag, FileListModel& list,
               const MousePointerOwner& window) {
    ErrorTrap trap(dialogs, tag);
    if (trap.test(100, [&] { return window.isBusy(); }))
        return;
    trap.at(100, [&] { list.clear(); });
}
