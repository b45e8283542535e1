#pragma once

#include <QString>

class Dialogs;
class FileListModel;
class BusyState;

// "Clear List": removes every entry, unless the window is busy (a conversion or a folder walk
// is reading the list while it yields). Errors show the box with tag.
void clearEntries(Dialogs& dialogs, const QString& tag, FileListModel& list,
                  const BusyState& window);
