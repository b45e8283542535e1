#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class Dialogs;
class FileListModel;
class MousePointerOwner;
class QWidget;

// The walk that grows a folder list in place (GetSubDirectories2016; tests pass a stand-in).
using FolderWalker = std::function<void(QStringList& folders, bool recurse, Dialogs& dialogs)>;

// "Add All JPG File(s) In Folder": asks for an extension and a folder (both remembered), walks
// the folder and every folder below it breadth first with the busy pointer showing, and
// appends every matching file to the list. Errors show the error box and the next step runs.
void AddAllFilesInFolder(Dialogs& dialogs, QWidget* owner, MousePointerOwner& pointer,
                         FileListModel& list);
void AddAllFilesInFolder(Dialogs& dialogs, QWidget* owner, MousePointerOwner& pointer,
                         FileListModel& list, const FolderWalker& walk);

// The full paths, normalised, of those names in folder that both folder adders take: names
// beginning with "~" are left out, and so is anything that is not an existing file or is
// exactly hidden + archive (a writable dot-file). Order kept.
QStringList folderFilesToList(const QString& folder, const QStringList& names);
