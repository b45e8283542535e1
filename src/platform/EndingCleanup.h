#pragma once

#include <sys/types.h>

// What the program leaves behind if it ends while it works: worker processes and temporary
// files being put in place. Both are recorded here as they come and go, in a form a signal
// handler may read, so that an ending the program can still act on (a normal exit, SIGINT,
// SIGTERM, SIGHUP) kills the workers and removes the temporary files before the process goes.
// Everything here is safe to call from any thread.
namespace endingCleanup {

// A worker process: killed (SIGKILL, which no picture can outlast) and reaped at the end.
void addChild(pid_t pid);
void forgetChild(pid_t pid);

// A temporary file whose name is on the disk, or about to be. A slot is held from before the
// name is made until after it is gone (renamed or removed); the changes of the name on the disk
// happen inside lockName()/unlockName(), so that the end never removes a name half made or
// already given to the finished file. -1 when every slot is taken: the file is then not
// cleaned up at the end.
int holdTemporary(const char* path);
void lockName(int slot);
void unlockName(int slot);
void releaseTemporary(int slot);

// Kills and reaps the workers and removes the temporary files, now; once, later calls return
// at once. Async-signal-safe.
void cleanUpNow();

// SIGINT, SIGTERM and SIGHUP clean up, then end the process by the same signal as before.
void cleanUpOnSignals();

} // namespace endingCleanup
