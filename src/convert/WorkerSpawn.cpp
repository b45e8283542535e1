#include "WorkerSpawn.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/prctl.h>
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

// In the new process, between fork and exec: only async-signal-safe calls. When the exec fails,
// its errno goes to the program on the status pipe.
[[noreturn]] void becomeWorker(const char* program, char* const* environment, pid_t parent,
                               int input, int output, int error, int status) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent)
        ::_exit(127); // the program ended already
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    // Moved above the standard three first, so that one end that is already 0, 1 or 2 (a
    // program started with them closed) is not closed by another's dup2.
    int ends[3] = {input, output, error};
    for (int& end : ends)
        end = ::fcntl(end, F_DUPFD_CLOEXEC, 3);
    int failure = 0;
    for (int target = 0; target < 3 && failure == 0; ++target)
        if (ends[target] < 0 || ::dup2(ends[target], target) < 0)
            failure = errno;
    if (failure == 0) {
        char* arguments[] = {const_cast<char*>(program), nullptr};
        ::execve(program, arguments, environment);
        failure = errno;
    }
    while (::write(status, &failure, sizeof failure) < 0 && errno == EINTR) {
    }
    ::_exit(127);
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
    int status[2] = {-1, -1};
    const auto fail = [&](int error) {
        closeBoth(requests);
        closeBoth(answers);
        closeBoth(errors);
        closeBoth(status);
        return error;
    };
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, requests) != 0 ||
        ::pipe2(answers, O_CLOEXEC) != 0 || ::pipe2(errors, O_CLOEXEC) != 0 ||
        ::pipe2(status, O_CLOEXEC) != 0)
        return fail(errno);
    char** environment = workerEnvironment();
    if (!environment)
        return fail(ENOMEM);
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0)
        becomeWorker(program, environment, parent, requests[1], answers[1], errors[1], status[1]);
    const int forkError = errno;
    std::free(environment);
    if (pid < 0)
        return fail(forkError);
    closeOne(requests[1]);
    closeOne(answers[1]);
    closeOne(errors[1]);
    closeOne(status[1]);
    // The status pipe closes at the exec; before that the new process writes why it failed.
    int failure = 0;
    ssize_t got = -1;
    do
        got = ::read(status[0], &failure, sizeof failure);
    while (got < 0 && errno == EINTR);
    int error = got > 0 ? failure : 0;
    const int pidfd = error == 0 ? openPidfd(pid) : -1;
    if (error == 0 && pidfd < 0) {
        error = errno;
        ::kill(pid, SIGKILL);
    }
    if (error != 0) {
        reap(pid);
        return fail(error);
    }
    closeOne(status[0]);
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
