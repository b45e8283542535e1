#include "WorkerSpawn.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {
constexpr char kThreadLimit[] = "MAGICK_THREAD_LIMIT=1";

void closeBoth(int (&ends)[2]) {
    for (int& end : ends)
        if (end >= 0)
            ::close(std::exchange(end, -1));
}

void closeOne(int& fd) {
    if (fd >= 0)
        ::close(std::exchange(fd, -1));
}

// The program's environment with the thread limit in place of any the user set; the caller
// frees the array (not the strings, which are the environment's own). Null when out of memory.
// Only the C library is used here, so that the program's first part needs no C++ library.
char** workerEnvironment() {
    std::size_t count = 0;
    for (char** entry = environ; entry && *entry; ++entry)
        ++count;
    auto** environment = static_cast<char**>(std::malloc((count + 2) * sizeof(char*)));
    if (!environment)
        return nullptr;
    const std::size_t nameLength = std::strchr(kThreadLimit, '=') - kThreadLimit + 1;
    std::size_t kept = 0;
    for (char** entry = environ; entry && *entry; ++entry)
        if (std::strncmp(*entry, kThreadLimit, nameLength) != 0)
            environment[kept++] = *entry;
    environment[kept++] = const_cast<char*>(kThreadLimit);
    environment[kept] = nullptr;
    return environment;
}

// Moves a descriptor above the standard three, so that the worker's standard input, output and
// error can be put in place in any order. False when that fails.
bool aboveStandard(int& fd) {
    if (fd > STDERR_FILENO)
        return true;
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    const int error = errno;
    ::close(std::exchange(fd, moved));
    errno = error;
    return moved >= 0;
}

int openPidfd(pid_t pid) {
    return int(::syscall(SYS_pidfd_open, pid, 0));
}

void reap(pid_t pid) {
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}
} // namespace

int spawnWorker(const char* program, SpawnedWorker& started) {
    started = {};
    int requests[2] = {-1, -1};
    int answers[2] = {-1, -1};
    int errors[2] = {-1, -1};
    const auto fail = [&](int error) {
        closeBoth(requests);
        closeBoth(answers);
        closeBoth(errors);
        return error;
    };
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, requests) != 0 ||
        ::pipe2(answers, O_CLOEXEC) != 0 || ::pipe2(errors, O_CLOEXEC) != 0 ||
        !aboveStandard(requests[1]) || !aboveStandard(answers[1]) || !aboveStandard(errors[1]))
        return fail(errno);
    char** environment = workerEnvironment();
    if (!environment)
        return fail(ENOMEM);
    // posix_spawn shares the program's memory with the new process until its exec (vfork): the
    // program copies none of its pages and waits only for the exec, and an exec that fails is
    // reported here. Nothing runs in between, so the worker itself asks to be ended with the
    // program as it starts; one that the program's end overtakes ends when its input does.
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, requests[1], STDIN_FILENO);
    ::posix_spawn_file_actions_adddup2(&actions, answers[1], STDOUT_FILENO);
    ::posix_spawn_file_actions_adddup2(&actions, errors[1], STDERR_FILENO);
    // The worker, which reads pictures from anywhere, holds its three channels and nothing
    // the program's caller left open.
    ::posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    ::posix_spawnattr_init(&attributes);
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    ::posix_spawnattr_setsigmask(&attributes, &none);
    ::posix_spawnattr_setsigdefault(&attributes, &all);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    char* arguments[] = {const_cast<char*>(program), nullptr};
    pid_t pid = -1;
    const int error = ::posix_spawn(&pid, program, &actions, &attributes, arguments, environment);
    ::posix_spawnattr_destroy(&attributes);
    ::posix_spawn_file_actions_destroy(&actions);
    std::free(environment);
    if (error != 0)
        return fail(error);
    closeOne(requests[1]);
    closeOne(answers[1]);
    closeOne(errors[1]);
    const int pidfd = openPidfd(pid);
    if (pidfd < 0) {
        const int why = errno;
        ::kill(pid, SIGKILL);
        reap(pid);
        return fail(why);
    }
    started.pid = pid;
    started.pidfd = pidfd;
    started.requests = requests[0];
    started.answers = answers[0];
    started.errors = errors[0];
    return 0;
}

void discardWorker(SpawnedWorker& worker) {
    if (worker.pid > 0) {
        ::kill(worker.pid, SIGKILL);
        reap(worker.pid);
        worker.pid = -1;
    }
    for (int* fd : {&worker.pidfd, &worker.requests, &worker.answers, &worker.errors})
        closeOne(*fd);
}
