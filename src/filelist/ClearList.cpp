/*
 * Runs Clear List as two trapped steps, so an error names its step: a busy window keeps its
 * entries, otherwise all of them go.
 */
#include "ClearList.h"

#include "FileListModel.h"

#include "BusyState.h"
#include "platform/ErrorTrap.h"

void clearEntries(Dialogs& dialogs, const StepNumbers<ClearListStep>& numbers, FileListModel& list,
                  const BusyState& window) {
    StepTrap<ClearListStep> trap(dialogs, numbers);
    // A busy window ends here, before the Clear step runs.
    if (trap.test(ClearListStep::CheckBusy, [&] { return window.isBusy(); }))
        return;
    trap.at(ClearListStep::Clear, [&] { list.clear(); });
}
