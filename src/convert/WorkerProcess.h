#pragma once

#include "WorkerSpawn.h"

#include <QByteArray>
#include <QObject>

#include <memory>
#include <utility>

class QSocketNotifier;

// A running worker process, watched by the event loop: what it writes on its standard output
// and error is read as it comes, and its end is seen on its pidfd, after the last of its output.
// It takes over a worker from spawnWorker(), whether the pool started it or the program did
// before Qt was loaded. A process still running when its object goes is killed and reaped.
class WorkerProcess : public QObject {
    Q_OBJECT
public:
    // Takes the worker's pid, pidfd, output and error; its standard input stays the caller's.
    explicit WorkerProcess(const SpawnedWorker& started, QObject* parent = nullptr);
    ~WorkerProcess() override;

    pid_t processId() const { return m_pid; }
    bool isRunning() const { return m_running; }
    // SIGKILL; finished() follows once it has ended.
    void kill() const;
    // SIGKILL, and nothing more: no finished(), and its reaping is left to the system, for a
    // program about to end, which need not wait for its workers to go.
    void killAndForget();
    QByteArray readAllStandardOutput() { return std::exchange(m_output, {}); }
    QByteArray readAllStandardError() { return std::exchange(m_error, {}); }
    // Waits, without an event loop, for at most timeoutMs for output: true when some came (and
    // readyReadStandardOutput() was emitted), false on timeout or when the process ended.
    bool waitForReadyRead(int timeoutMs);
    // How it ended, once finished() was emitted.
    bool crashed() const { return m_crashed; }
    int exitCode() const { return m_exitCode; }

signals:
    void readyReadStandardOutput();
    void readyReadStandardError();
    // The process has ended and been reaped; all it wrote was read before.
    void finished();

private:
    // Reads what the pipe holds now; false once it has reached its end.
    static bool readAvailable(int fd, QByteArray& into);
    // Read what the pipe holds now and tell of it; readOutput() is false when nothing came.
    bool readOutput();
    void readErrors();
    void ended();
    // Waits at most timeoutMs for the end, then reaps.
    void reap(int timeoutMs);

    pid_t m_pid;
    int m_pidfd;
    int m_outputFd;
    int m_errorFd;
    std::unique_ptr<QSocketNotifier> m_outputNotifier;
    std::unique_ptr<QSocketNotifier> m_errorNotifier;
    std::unique_ptr<QSocketNotifier> m_endNotifier;
    QByteArray m_output;
    QByteArray m_error;
    bool m_outputAtEnd = false;
    bool m_running = true;
    bool m_crashed = false;
    int m_exitCode = 0;
};
