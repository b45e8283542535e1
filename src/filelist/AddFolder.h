#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class Dialogs;
class FileListModel;
class MousePointerOwner;

// Finds the files of the folder trees below some start folders that match a wildcard pattern
// (picturesInTree; tests pass a stand-in).
using PictureSearch = std::function<QStringList(const QStringList& startFolders,
                                                const QString& pattern, Dialogs& dialogs)>;

// "Add All JPG File(s) In Folder": asks for an extension and a folder (both remembered), finds
// every matching file in the folder and every folder below it, breadth first, with the busy
// pointer showing, and appends them to the list. Afterwards the pointer is what it was before
// (a conversion that was waiting stays busy). Errors show the box with tag and the next step
// runs.
void AddAllFilesInFolder(Dialogs& dialogs, const QString& tag, MousePointerOwner& pointer,
                         FileListModel& list);
void AddAllFilesInFolder(Dialogs& dialogs, const QString& tag, MousePointerOwner& pointer,
                         FileListModel& list, const PictureSearch& search);
