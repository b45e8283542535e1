/*
 * Answers from the cache while it still matches; otherwise it starts a single worker and waits for
 * its greeting.
 */
#include "LibraryVersion.h"

#include "LibraryVersionCache.h"
#include "WorkerPool.h"

QString askLibraryVersion(const QString& workerProgram, int timeoutMs) {
    if (QString remembered = rememberedLibraryVersion(workerProgram); !remembered.isEmpty())
        return remembered;
    WorkerPool pool(workerProgram, 1);
    pool.startIdleWorkers();
    return pool.waitForLibraryVersion(timeoutMs);
}
