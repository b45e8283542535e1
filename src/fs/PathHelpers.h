#pragma once

#include <QString>

// True when the path names an existing file-system entry (file or folder); never throws.
bool fileIsPresent(const QString& path);
// True only for an existing folder (after following links); never throws.
bool folderIsPresent(const QString& path);
// Makes the folder and every missing folder above it, through the path's own bytes (so a name
// that is not UTF-8 is made as it is). "" when the folder is there afterwards, else why not.
QString makeFolderWithParents(const QString& folder);

// The text helpers below split at "/"; a backslash is a character of a name.

// The text after the last separator (the whole text when there is none).
QString fileNamePart(const QString& path);
// The text up to and including the last separator ("" when there is none).
QString folderPart(const QString& path);
// Drops the last extension of a bare file name: "my.cat.jpg" -> "my.cat"; ".jpg" and "photo"
// stay as they are.
QString withoutExtension(const QString& name);
// Collapses doubled separators pair by pair; a leading run becomes exactly one.
QString collapseSlashes(const QString& path);
