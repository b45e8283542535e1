#pragma once

#include "fs/FolderWalk.h"

#include <QString>
#include <QStringList>

#include <functional>

class Dialogs;
class FileListModel;
class MousePointerOwner;
class ProgressDisplay;

// Finds the files of the folder trees below some start folders that match a wildcard pattern,
// followed and ended through the watch (picturesInTree; tests pass a stand-in).
using PictureSearch =
    std::function<QStringList(const QStringList& startFolders, const QString& pattern,
                              Dialogs& dialogs, const WalkWatch& watch)>;

// "Add All JPG File(s) In Folder": asks for an extension and a folder (both remembered), finds
// every matching file in the folder and every folder below it, breadth first, with the busy
// pointer showing, and appends them to the list. Afterwards the pointer is what it was before
// (a conversion that was waiting stays busy). Errors show the box with tag and the next step
// runs.
//
// A search that takes longer than half a second tells on the progress display how many folders
// it has read and pictures it has found, and the display gets its text and value back at the
// end. cancelFolderWalks() ends the search early; the pictures found until then are added.
void AddAllFilesInFolder(Dialogs& dialogs, const QString& tag, MousePointerOwner& pointer,
                         FileListModel& list);
void AddAllFilesInFolder(Dialogs& dialogs, const QString& tag, MousePointerOwner& pointer,
                         FileListModel& list, ProgressDisplay& progress);
// progress may be null: nothing is shown.
void AddAllFilesInFolder(Dialogs& dialogs, const QString& tag, MousePointerOwner& pointer,
                         FileListModel& list, ProgressDisplay* progress,
                         const PictureSearch& search);

// Ends every folder walk the list's adders have under way (adding a folder, a drop) within a
// turn of the event loop; what they found until then stays in the list. Walks started later
// are not affected. Safe to call when nothing is being walked.
void cancelFolderWalks();

// The cancel check of a walk that starts now: true once cancelFolderWalks() has been called.
std::function<bool()> folderWalkCancelCheck();

// What a long search shows while it runs.
QString searchProgressText(int foldersRead, int picturesFound);
