#include "ClearList.h"

#include "FileListModel.h"

#include "platform/ErrorTrap.h"
#include "platform/MousePointer.h"

void ClearList(Dialogs& dialogs, FileListModel& list, const MousePointerOwner& window) {
    ErrorTrap trap(dialogs, QStringLiteral("in Quillon2021/08/31.Form1.PushButton6_Click "));
    if (trap.test(100, [&] { return window.isBusy(); }))
        return;
    trap.at(100, [&] { list.clear(); });
}
