#pragma once

#include <QString>
#include <QStringList>

class Dialogs;

// Grows folders (paths ending with "/") in place with every folder below them, level by level:
// first the start folders, then all their children, then the grandchildren, the children of
// one parent in the order the folder lists them. Left out: hidden system folders (attribute
// word exactly 22 or 1046) unless they are "/", names HasUnusableCharacters rejects, and
// folders already entered in this walk (same device and inode), so link cycles end. A folder
// that cannot be read or has gone missing while being entered is removed from the list. Any
// other failure shows the error box with the walk's tag and line and the walk goes on.
// Yields to the event loop once per folder looked up, per sub-folder entry read and per
// folder merged.
void GetSubDirectories2016(QStringList& folders, bool recurse, Dialogs& dialogs);

// True when a character of name is a control character (below 32 or 127 to 159).
bool HasUnusableCharacters(const QString& name);

// The hidden-system-folder filter: exactly 22 or 1046 is left out, unless it is the root.
bool passesAttributeFilter(int attributes, bool isRoot);
