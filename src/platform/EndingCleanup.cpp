#include "EndingCleanup.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <initializer_list>

#include <sys/wait.h>
#include <unistd.h>

namespace endingCleanup {
namespace {
// More than the workers of any machine's cores and the icons written at once.
constexpr int kChildren = 256;
constexpr int kTemporaries = 64;
constexpr std::size_t kLongestPath = 4096;
// How long the end waits for a killed worker to be reaped or a name to be settled.
constexpr long kLongestWaitNs = 1000000000L;

std::atomic<pid_t> children[kChildren];

struct Temporary {
    std::atomic<bool> held{false};
    std::atomic_flag naming = ATOMIC_FLAG_INIT;
    char path[kLongestPath] = {};
};
Temporary temporaries[kTemporaries];

long nowNs() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000000L + now.tv_nsec;
}

void waitAMoment() {
    const timespec shortly{0, 1000000}; // 1 ms
    ::nanosleep(&shortly, nullptr);
}

void endChild(pid_t pid) {
    ::kill(pid, SIGKILL);
    const long until = nowNs() + kLongestWaitNs;
    while (::waitpid(pid, nullptr, WNOHANG) == 0 && nowNs() < until)
        waitAMoment();
}

void removeTemporary(Temporary& temporary) {
    // A writer in the middle of making or renaming the name finishes that step first.
    const long until = nowNs() + kLongestWaitNs;
    while (temporary.naming.test_and_set(std::memory_order_acquire))
        if (nowNs() >= until)
            return;
    if (temporary.held.load(std::memory_order_acquire))
        ::unlink(temporary.path);
    // The lock stays taken: nothing is named any more while the process ends.
}

void endBySignal(int signal) {
    const int saved = errno;
    cleanUpNow();
    ::signal(signal, SIG_DFL);
    ::raise(signal);
    errno = saved;
}
} // namespace

void addChild(pid_t pid) {
    for (auto& child : children) {
        pid_t empty = 0;
        if (child.compare_exchange_strong(empty, pid))
            return;
    }
}

void forgetChild(pid_t pid) {
    for (auto& child : children) {
        pid_t expected = pid;
        if (child.compare_exchange_strong(expected, 0))
            return;
    }
}

int holdTemporary(const char* path) {
    if (std::strlen(path) >= kLongestPath)
        return -1;
    for (int slot = 0; slot < kTemporaries; ++slot) {
        Temporary& temporary = temporaries[slot];
        if (temporary.naming.test_and_set(std::memory_order_acquire))
            continue; // being used, or the program is ending
        if (temporary.held.load(std::memory_order_relaxed)) {
            temporary.naming.clear(std::memory_order_release);
            continue;
        }
        std::strcpy(temporary.path, path);
        temporary.held.store(true, std::memory_order_release);
        temporary.naming.clear(std::memory_order_release);
        return slot;
    }
    return -1;
}

void lockName(int slot) {
    if (slot < 0)
        return;
    // Held only for one system call at a time, or for good by an ending program.
    while (temporaries[slot].naming.test_and_set(std::memory_order_acquire))
        waitAMoment();
}

void unlockName(int slot) {
    if (slot >= 0)
        temporaries[slot].naming.clear(std::memory_order_release);
}

void releaseTemporary(int slot) {
    if (slot < 0)
        return;
    lockName(slot);
    temporaries[slot].held.store(false, std::memory_order_release);
    unlockName(slot);
}

void cleanUpNow() {
    // Once: an ending signal may come while the window's exit cleans up.
    static std::atomic<bool> done{false};
    if (done.exchange(true))
        return;
    for (auto& child : children)
        if (const pid_t pid = child.exchange(0); pid > 0)
            endChild(pid);
    for (auto& temporary : temporaries)
        removeTemporary(temporary);
}

void cleanUpOnSignals() {
    struct sigaction action {};
    action.sa_handler = endBySignal;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&action.sa_mask, signal);
    action.sa_flags = SA_RESETHAND;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        ::sigaction(signal, &action, nullptr);
}

} // namespace endingCleanup
