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

// The word for an entry: whether its name is a dot-name, whether it is a link, and the status of
// what it names (its own lstat, or for a link the stat of its target; null when a link leads
// nowhere).
int attributeWord(bool dotName, bool isLink, const struct stat* described);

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
