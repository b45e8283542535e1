/*
 * Runs a spawned worker under the event loop. The constructor makes the output and error pipes
 * non-blocking and watches them, and the pidfd, with socket notifiers. readOutput and readErrors
 * drain a pipe into a buffer and emit only when bytes came. ended reaps the process and drains
 * both pipes before finished, so nothing written is lost. waitForReadyRead does the same without
 * an event loop by polling the output and the pidfd together.
 */
#include "WorkerProcess.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// Bytes per read call; readAvailable loops until the pipe is empty, so this only sets how many
// reads that takes.
constexpr int kReadSize = 65536;

void setNonBlocking(int fd) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

void closeFd(int& fd) {
    if (fd >= 0)
        ::close(std::exchange(fd, -1));
}

// Each retry after EINTR waits the full timeout again, so a signal can stretch the wait; 0 means
// timeout, negative another error.
int pollOnce(pollfd* fds, nfds_t count, int timeoutMs) {
    int ready = -1;
    do
        ready = ::poll(fds, count, timeoutMs);
    while (ready < 0 && errno == EINTR);
    return ready;
}
} // namespace

WorkerProcess::WorkerProcess(const SpawnedWorker& started, QObject* parent)
    : QObject(parent), m_pid(started.pid), m_pidfd(started.pidfd), m_outputFd(started.answers),
      m_errorFd(started.errors) {
    setNonBlocking(m_outputFd);
    setNonBlocking(m_errorFd);
    m_outputNotifier = std::make_unique<QSocketNotifier>(m_outputFd, QSocketNotifier::Read);
    m_errorNotifier = std::make_unique<QSocketNotifier>(m_errorFd, QSocketNotifier::Read);
    m_endNotifier = std::make_unique<QSocketNotifier>(m_pidfd, QSocketNotifier::Read);
    connect(m_outputNotifier.get(), &QSocketNotifier::activated, this, &WorkerProcess::readOutput);
    connect(m_errorNotifier.get(), &QSocketNotifier::activated, this, &WorkerProcess::readErrors);
    connect(m_endNotifier.get(), &QSocketNotifier::activated, this, &WorkerProcess::ended);
}

WorkerProcess::~WorkerProcess() {
    m_outputNotifier.reset();
    m_errorNotifier.reset();
    m_endNotifier.reset();
    if (m_running) {
        kill();
        // Waits at most one second for the killed process; past that, reap returns and the process
        // is left unreaped.
        reap(1000);
    }
    closeFd(m_pidfd);
    closeFd(m_outputFd);
    closeFd(m_errorFd);
}

void WorkerProcess::kill() const {
    // Not reaped yet, so the pid is still this process's, running or not.
    if (m_running)
        ::kill(m_pid, SIGKILL);
}

void WorkerProcess::killAndForget() {
    kill();
    m_running = false;
    // With the notifiers off, the end is never seen, so finished() is not emitted for this
    // process.
    m_outputNotifier->setEnabled(false);
    m_errorNotifier->setEnabled(false);
    m_endNotifier->setEnabled(false);
}

bool WorkerProcess::readAvailable(int fd, QByteArray& into) {
    if (fd < 0)
        return false;
    char chunk[kReadSize];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got > 0) {
            into.append(chunk, qsizetype(got));
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        // True only when the pipe is just empty for now; a 0 from read (end of file) or any other
        // error gives false, which callers take as the pipe's end.
        return got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
}

bool WorkerProcess::readOutput() {
    const qsizetype before = m_output.size();
    if (!readAvailable(m_outputFd, m_output)) {
        m_outputAtEnd = true; // the process's end is seen on the pidfd
        m_outputNotifier->setEnabled(false);
    }
    // At end of file with no new bytes, nothing is emitted and false returned.
    if (m_output.size() == before)
        return false;
    emit readyReadStandardOutput();
    return true;
}

void WorkerProcess::readErrors() {
    const qsizetype before = m_error.size();
    if (!readAvailable(m_errorFd, m_error))
        m_errorNotifier->setEnabled(false);
    if (m_error.size() > before)
        emit readyReadStandardError();
}

void WorkerProcess::ended() {
    // After killAndForget or an earlier end, a late activation of the pidfd does nothing.
    if (!m_running)
        return;
    m_endNotifier->setEnabled(false);
    // -1 skips the poll: the pidfd is readable, so the process has ended and waitpid will not
    // block long.
    reap(-1);
    // What it wrote before it ended is told before its end.
    readErrors();
    readOutput();
    m_outputNotifier->setEnabled(false);
    m_errorNotifier->setEnabled(false);
    emit finished();
}

void WorkerProcess::reap(int timeoutMs) {
    pollfd end{m_pidfd, POLLIN, 0};
    // A negative timeout waits in waitpid; otherwise 0 (timeout) or an error leaves m_running
    // true.
    if (timeoutMs >= 0 && pollOnce(&end, 1, timeoutMs) <= 0)
        return; // still running (stuck in the kernel): it goes when it can, unreaped
    int status = 0;
    pid_t got = -1;
    do
        got = ::waitpid(m_pid, &status, 0);
    while (got < 0 && errno == EINTR);
    m_running = false;
    if (got == m_pid) {
        m_crashed = WIFSIGNALED(status);
        m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    } else {
        m_crashed = true; // reaped by someone else: the ending cleanup of a signal
    }
}

bool WorkerProcess::waitForReadyRead(int timeoutMs) {
    if (!m_running)
        return false;
    // poll ignores a negative fd, so once output is at its end only the pidfd is watched.
    pollfd fds[2] = {{m_outputAtEnd ? -1 : m_outputFd, POLLIN, 0}, {m_pidfd, POLLIN, 0}};
    if (pollOnce(fds, 2, timeoutMs) <= 0)
        return false;
    // When both are ready, output wins and true is returned; the end is handled by a later call or
    // the notifier.
    if (fds[0].revents != 0 && readOutput())
        return true;
    if (fds[1].revents != 0)
        ended();
    return false;
}
