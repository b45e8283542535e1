#pragma once

#include "platform/ErrorTrap.h"

class Dialogs;
class FileListModel;
class BusyState;

// The steps of "Clear List": is the window busy, then empty the list.
enum class ClearListStep { CheckBusy, Clear };

// "Clear List": removes every entry, unless the window is busy (a conversion or a folder walk
// is reading the list while it yields). Errors show the box, numbered by numbers.
void clearEntries(Dialogs& dialogs, const StepNumbers<ClearListStep>& numbers, FileListModel& list,
                  const BusyState& window);
