#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class Dialogs;

// What a walk reports for each folder whose files it listed: the folder (ending with "/") and
// the full paths of the files found in it that the folder adders take.
using FolderListed = std::function<void(const QString& folder, const QStringList& files)>;

// How a caller follows a walk and ends it early. Both are optional.
struct WalkWatch {
    // Asked after each folder and at each yield; once it answers true the walk ends at once,
    // and what it reported so far stays reported (the folder being read when it ends is not).
    std::function<bool()> cancelled;
    // Told at each yield how many folders the walk has read and how many files it has found
    // so far, so that a long walk can show it is busy.
    std::function<void(int foldersRead, int filesFound)> progress;
};

// Walks the trees below startFolders in one breadth-first pass and reports each folder in walk
// order: the start folders first, in their order, then every folder one level down, then two
// levels down, the children of earlier parents first and the children of one parent in natural
// name order (NaturalOrder.h). Each folder is read once, and its sub-folders and files come from
// that one reading; the files of one folder are reported in natural name order too.
//
// Files: those whose names match pattern (see WildcardPattern), that are regular files after
// following links, that do not begin with "~" and are not exactly hidden + archive (a writable
// dot-file). Paths carry single separators, also below "/".
//
// Folders left out, with everything below them: hidden system folders (attribute word exactly
// 22 or 1046), names with control characters (HasUnusableCharacters), folders entered already
// in this walk (same device and inode, so link cycles end), folders on the kernel's own file
// systems (KernelFileSystems.h), also when a link leads there, and folders that cannot be read
// or are gone by the time they are read. A start folder that is not a folder is still reported,
// with no files; a start folder on a kernel file system is not, and the user is told why. Any other
// failure to read a folder shows the error box with the walk's tag and line, and the walk goes on
// with what it found. With recurse false only the start folders and their direct sub-folders are
// read.
//
// Yields to the event loop after each folder and whenever 10 ms have passed since the last
// yield, so the window stays responsive; anything may happen to the file list meanwhile.
void walkFolderTrees(const QStringList& startFolders, const QString& pattern, Dialogs& dialogs,
                     const FolderListed& listed, bool recurse = true,
                     const WalkWatch& watch = WalkWatch());

// The files a walk of startFolders reports, in walk order: what adding a folder lists. Ended
// early through the watch, it gives the files found until then.
QStringList picturesInTree(const QStringList& startFolders, const QString& pattern,
                           Dialogs& dialogs);
QStringList picturesInTree(const QStringList& startFolders, const QString& pattern,
                           Dialogs& dialogs, const WalkWatch& watch);

// What the user is told of a start folder on a kernel file system.
QString systemFolderText(const QString& folder);

// True when a character of name is a control character (below 32 or 127 to 159).
bool HasUnusableCharacters(const QString& name);

// The hidden-system-folder filter: exactly 22 or 1046 is left out, unless it is the root.
bool passesAttributeFilter(int attributes, bool isRoot);
