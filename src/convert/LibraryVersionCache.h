#pragma once

#include <QString>

#include <sys/types.h>

// The ImageMagick version the worker program converts with, as its greeting names it.

// The version a worker told before, kept in the user's cache folder with what it depends on:
// the worker program and the ImageMagick libraries it had loaded, each by its size and time of
// change. "" when none is kept, or when any of them has changed since (an update).
QString rememberedLibraryVersion(const QString& workerProgram);
// Keeps what the running worker `pid` greeted with, for rememberedLibraryVersion(). Does nothing
// when the cache folder cannot be written.
void rememberLibraryVersion(const QString& workerProgram, pid_t pid, const QString& version);

// The remembered version, or, when there is none, the one a worker started for it (as the pool
// starts its workers) greets with, waited for at most timeoutMs; the worker then ends. "" when
// it cannot be started or says nothing in time. Blocks; needs no event loop.
QString askLibraryVersion(const QString& workerProgram, int timeoutMs);
