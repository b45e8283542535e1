#pragma once

#include <sys/types.h>

// Starting a worker process, in plain C++ and POSIX with nothing of Qt, so that the program can
// start its first worker before it loads Qt and the two load side by side (see app/main.cpp).
// The pool takes such a worker over as it takes one it starts itself (WorkerProcess).

// A worker as it was started: the program's ends of its standard input (a Unix socket, which
// carries its pictures as open files), output and error (pipes), and a pidfd that becomes
// readable when it ends. All are close-on-exec in the program.
struct SpawnedWorker {
    pid_t pid = -1;
    int pidfd = -1;
    int requests = -1;
    int answers = -1;
    int errors = -1;
};

// Starts program with ImageMagick held to one thread (the workers are what run side by side)
// and every signal as the system sets it. Returns 0, or the errno of what failed (the exec's
// own included: the program is not there, not executable, not a program), and then nothing is
// left open or running.
int spawnWorker(const char* program, SpawnedWorker& started);

// Kills and reaps a worker no one took over, and closes its ends.
void discardWorker(SpawnedWorker& worker);
