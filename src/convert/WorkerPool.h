#pragma once

#include "convert/Converter.h"
#include "convert/WorkerSpawn.h"

#include <QString>
#include <QThread>

#include <deque>
#include <memory>
#include <vector>

// The real converter: long-lived worker processes (the program's own "brindlewick-convert"),
// each given its pictures as open files over its standard input, a Unix socket, and answering
// on its standard output (see WorkerMessages.h). Each holds the picture it converts and the
// next, so that it never waits between two. A worker starts with the first picture it is given
// (or earlier, see startIdleWorkers()) and then waits for the next; one that crashes, is killed
// or answers nonsense fails only the picture it was converting, and a new one starts with the
// rest. Every worker ends with the pool, and by itself when the program is gone.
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
    struct InHand;
    struct Worker;
    Worker* workerWithRoom();
    void startProcess(Worker& worker);
    // Its process could not be started, for the system's reason `error`: it ends as one that
    // did.
    void startFailed(Worker& worker, int error);
    void send(Worker& worker, const InHand& given) const;
    // The picture the worker converts now has this long to be answered.
    void startDeadline(Worker& worker);
    void readAnswers(Worker& worker);
    void workerEnded(Worker& worker);
    void answer(Worker& worker, const ConverterAnswer& result);
    void answerLater(int ticket, const ConverterAnswer& answer);
    // The worker held its picture past the deadline: it is killed and the picture fails.
    void timedOut(Worker& worker);
    // The picture the worker was converting fails for `why`; the worker's process ends, and a
    // new one takes the pictures it had not taken up yet.
    void failFirstAndRestart(Worker& worker, const ConverterAnswer& why);
    // Ends the worker's process and forgets its pictures; a retiring worker then leaves.
    void retire(Worker& worker);
    void removeLater(Worker& worker);

    QString m_program;
    QString m_libraryVersion;
    int m_deadlineMs;
    std::vector<std::unique_ptr<Worker>> m_workers;
    std::deque<SpawnedWorker> m_adopted; // not taken by a worker yet
    // Keeps the first greeting's version for the next --version, on the side: it reads the
    // worker's memory map and a cache file, which the first picture need not wait for.
    std::unique_ptr<QThread> m_remembering;
};
