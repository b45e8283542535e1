#pragma once

#include <QString>

#include <sys/stat.h>

// The attribute word the folder walk and the adders test, built from stat/lstat: read-only when
// the owner may not write, hidden for a dot-name, never system, directory, archive for every
// regular file, reparse point for a symbolic link (the other bits come from its target).
namespace FileAttribute {
constexpr int ReadOnly = 1;
constexpr int Hidden = 2;
constexpr int System = 4;
constexpr int Directory = 16;
constexpr int Archive = 32;
constexpr int ReparsePoint = 1024;
} // namespace FileAttribute

// The word for an entry named name, from its own lstat and, for a link, the stat of its target
// (null when the link leads nowhere).
int attributesFromStat(const QString& name, const struct stat& own, const struct stat* target);

// What one look at a path tells: whether anything is there, and if so its attribute word and
// identity. Never raises.
struct PathStatus {
    bool exists = false;
    bool isFolder = false;      // after following links
    bool isRegularFile = false; // after following links
    int attributes = 0;
    dev_t device = 0;
    ino_t inode = 0;
};
PathStatus lookUpPath(const QString& path);
