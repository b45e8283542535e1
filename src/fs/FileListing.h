#pragma once

#include <QString>
#include <QStringList>

// The bare names of the files in one folder that match a wildcard pattern ("*" any run, "?"
// any one character, letters in any case; "*.*" matches every name, with or without a dot),
// in the order the folder lists them. Folders are never listed; hidden files are. A missing
// folder gives no names.
QStringList GetFilesInFolder(const QString& folder, const QString& pattern);

// True only for an existing regular file (after following links); never opens it.
bool IsExistingFile(const QString& path);

// Case-insensitive wildcard match of a whole name.
bool matchesWildcard(const QString& name, const QString& pattern);
