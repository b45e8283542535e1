#pragma once

#include "fs/FolderWalk.h"

#include <QString>
#include <QStringList>

#include <functional>

class Dialogs;
class FileListModel;
class BusyState;
class ProgressDisplay;
class QObject;

// Makes the walk a search goes by, a child of parent, not yet started: a FolderWalk of the
// folder trees below the start folders for the files that match a wildcard pattern (tests pass
// a stand-in).
using PictureSearch = std::function<FolderWalk*(
    const QStringList& startFolders, const QString& pattern, Dialogs& dialogs, QObject* parent)>;

// "Add All JPG File(s) In Folder": asks for an extension and a folder (both remembered), then
// makes the window busy, starts a walk of the folder and every folder below it, breadth first,
// and returns; the walk goes on from the event loop. When it ends the files it found are
// appended to the list, and the busy state is put back as it was before (a conversion that was
// waiting stays busy). Errors show the box with tag and the next step runs. finished is called
// once the handler's last step has run: at once when a question was cancelled, else when the
// walk has ended; never when the list is gone first (the walk ends with the list).
//
// A search that takes longer than half a second tells on the progress display how many folders
// it has read and pictures it has found, and the display gets its text and value back at the
// end. cancelFolderWalks() ends the search early; the pictures found until then are added.
// progress may be null: nothing is shown.
void addAllPicturesInFolder(Dialogs& dialogs, const QString& tag, BusyState& busy,
                            FileListModel& list, ProgressDisplay* progress = nullptr,
                            const std::function<void()>& finished = {},
                            const PictureSearch& search = {});

// Ends every folder walk the list's adders have under way (adding a folder, a drop) at the next
// turn of the event loop; what they found until then stays in the list. Walks started later
// are not affected. Safe to call when nothing is being walked.
void cancelFolderWalks();

// Makes the walk one that cancelFolderWalks() ends.
void endWithFolderWalks(FolderWalk* walk);

// The cancel check of work that starts now: true once cancelFolderWalks() has been called.
std::function<bool()> folderWalkCancelCheck();
