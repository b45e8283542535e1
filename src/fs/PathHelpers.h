#pragma once

#include <QString>

// The path syntax the text helpers work with: "/" here, "\" for Windows-style paths (which
// some users type and which the helpers' own rules were first written for).
enum class PathSyntax { Native, Windows };

QChar separator(PathSyntax syntax = PathSyntax::Native);

// True when the path names an existing file-system entry (file or folder); never throws.
bool fileIsPresent(const QString& path);
// True only for an existing folder (after following links); never throws.
bool folderIsPresent(const QString& path);
// Makes the folder and every missing folder above it, through the path's own bytes (so a name
// that is not UTF-8 is made as it is). "" when the folder is there afterwards, else why not.
QString makeFolderWithParents(const QString& folder);

// The text after the last separator (the whole text when there is none).
QString fileNamePart(const QString& path, PathSyntax syntax = PathSyntax::Native);
// The text up to and including the last separator ("" when there is none).
QString folderPart(const QString& path, PathSyntax syntax = PathSyntax::Native);
// Drops the last extension of a bare file name: "my.cat.jpg" -> "my.cat"; ".jpg" and "photo"
// stay as they are.
QString withoutExtension(const QString& name);
// Collapses doubled separators pair by pair. A leading run becomes exactly two separators with
// the Windows syntax (network paths keep their prefix) and exactly one with the native syntax.
QString collapseSlashes(const QString& path, PathSyntax syntax = PathSyntax::Native);
