#pragma once

#include <QString>

// The ImageMagick version the worker program converts with, as its greeting names it: the
// remembered version, or, when there is none, the one a worker started for it (as the pool
// starts its workers) greets with, waited for at most timeoutMs; the worker then ends. "" when
// it cannot be started or says nothing in time. Blocks; needs no event loop.
QString askLibraryVersion(const QString& workerProgram, int timeoutMs);
