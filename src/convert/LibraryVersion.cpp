#include "LibraryVersion.h"

#include "WorkerPool.h"

QString askLibraryVersion(const QString& workerProgram, int timeoutMs) {
    WorkerPool pool(workerProgram, 1);
    pool.startIdleWorkers();
    return pool.waitForLibraryVersion(timeoutMs);
}
