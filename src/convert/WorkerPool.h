#pragma once

#include "convert/Converter.h"
#include "convert/WorkerSpawn.h"

#include <QString>
#include <QThread>

#include <deque>
#include <memory>
#include <vector>

#include <sys/types.h>

class WorkerConnection;

// The real converter: long-lived worker processes (the program's own "brindlewick-convert"),
// one WorkerConnection each, which holds the picture it converts and the next, so that it never
// waits between two. The pool tells what a picture is by its first bytes, hands it to the
// worker with the most room, and answers on the worker's behalf; a worker starts its process
// with the first picture it is given (or earlier, see startIdleWorkers()), and one whose process
// crashes, is killed or answers nonsense fails only the picture it was converting and goes on
// with a new process. Every worker ends with the pool, and by itself when the program is gone.
class WorkerPool : public Converter {
    Q_OBJECT
public:
    WorkerPool(QString workerProgram, int workers, QObject* parent = nullptr);
    ~WorkerPool() override;

    // Two pictures for each worker: the one it converts and the next.
    int capacity() const override;
    QString unavailableReason() const override;
    // How many workers run side by side. Takes effect for the workers that are idle now and the
    // rest as they finish.
    void setCapacity(int workers);
    // How long a worker may hold a picture before it is killed and the picture fails.
    void setDeadline(int ms);
    void submit(int ticket, OpenPicture picture, const worker::Request& request) override;
    // Starts every worker that has no process yet, without waiting for any: ImageMagick starts
    // in them side by side while the caller goes on (walking folders, say), instead of one after
    // the other on the first pictures' way.
    void startIdleWorkers();
    // A worker started before the pool (by the program, as it loaded): the next worker to start
    // takes it, instead of starting a process of its own. The pool owns it from here on.
    void adopt(const SpawnedWorker& started);
    // The ImageMagick version a worker greeted the pool with; "" until one has.
    QString libraryVersion() const { return m_libraryVersion; }
    // Waits, without an event loop, for at most timeoutMs until a started worker has greeted
    // the pool, and gives libraryVersion(); "" when none does in time or none is running.
    QString waitForLibraryVersion(int timeoutMs);
    void abandonAll() override;
    // For a program about to end: kills every worker without waiting for it to go (the system
    // reaps them once the program has ended). The pool starts no worker after this.
    void letWorkersGo();

signals:
    // A worker greeted the pool, naming the ImageMagick version it converts with.
    void greeted(const QString& libraryVersion);

private:
    WorkerConnection* workerWithRoom();
    // A process for a worker: one started before the pool, or a new one.
    int launch(SpawnedWorker& started);
    void addWorker();
    // A worker greeted the pool; the first greeting's version is kept for the next --version.
    void greetedBy(const QString& libraryVersion, pid_t pid);
    void answerLater(int ticket, const ConverterAnswer& answer);
    // A retiring worker that holds nothing leaves, once its signals are done.
    void removeLater(WorkerConnection* worker);

    QString m_program;
    QString m_libraryVersion;
    int m_deadlineMs;
    std::vector<std::unique_ptr<WorkerConnection>> m_workers;
    std::deque<SpawnedWorker> m_adopted; // not taken by a worker yet
    // Keeps the first greeting's version for the next --version, on the side: it reads the
    // worker's memory map and a cache file, which the first picture need not wait for.
    std::unique_ptr<QThread> m_remembering;
};
