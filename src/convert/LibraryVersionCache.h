#pragma once

#include <QString>

#include <sys/types.h>

// The ImageMagick version a worker greeted with, kept from one start of the program to the
// next, so that --version need not start a worker to tell it.

// The version a worker told before, kept in the user's cache folder with what it depends on:
// the worker program and the ImageMagick libraries it had loaded, each by its size and time of
// change. "" when none is kept, or when any of them has changed since (an update).
QString rememberedLibraryVersion(const QString& workerProgram);
// Keeps what the running worker `pid` greeted with, for rememberedLibraryVersion(). Does nothing
// when the cache folder cannot be written.
void rememberLibraryVersion(const QString& workerProgram, pid_t pid, const QString& version);
