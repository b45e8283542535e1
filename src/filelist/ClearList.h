#pragma once

class Dialogs;
class FileListModel;
class MousePointerOwner;

// "Clear List": removes every entry, unless the window is busy (a conversion or a folder walk
// is reading the list while it yields). Errors show the common box of "Clear List".
void ClearList(Dialogs& dialogs, FileListModel& list, const MousePointerOwner& window);
