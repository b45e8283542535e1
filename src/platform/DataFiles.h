#pragma once

#include <QString>
#include <QStringList>

struct Environment;

// The files the program ships besides itself (the sample pictures, the pointer pictures, the
// optional skin) are found by name: beside the program first, where a build puts them and where
// a user may drop a replacement, then in the environment's data folders (an installed program
// keeps them in <prefix>/share/brindlewick). Gives the first that exists; when none does, the
// path beside the program, so that a caller that reports or opens it still names a sensible place.
QString findDataFile(const Environment& environment, const QString& name);

// The folders an installed program's data may live in, most specific first: the share folder of
// the installation the program itself belongs to (so a copy under /opt or a scratch prefix uses
// its own data, not another version's), then "brindlewick" in each XDG data folder.
QStringList installedDataFolders(const QString& programFolder);

// A program of Brindlewick's own that the program starts (the converter worker) or a module it
// loads (the window): beside the program first, as in a build, then in
// <prefix>/libexec/brindlewick of the installation the program belongs to. "" when there is none.
QString findHelperProgram(const QString& programFolder, const QString& name);
