#pragma once

#include <QString>

// The ImageMagick version the worker program converts with, as its greeting names it: the worker
// is started as the pool starts its workers and its Hello waited for, for at most timeoutMs, and
// then it ends. "" when it cannot be started or says nothing in time. Blocks; needs no event
// loop.
QString askLibraryVersion(const QString& workerProgram, int timeoutMs);
