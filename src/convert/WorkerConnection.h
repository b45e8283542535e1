#pragma once

#include "convert/Converter.h"
#include "convert/UniqueFd.h"
#include "convert/WorkerMessages.h"
#include "convert/WorkerSpawn.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include <sys/types.h>

class QTimer;
class WorkerProcess;

// One worker of the pool through all the processes it runs: it starts a process, sends it each
// picture (a Request frame, then a File frame with the open file along), reads the frames it
// answers with, and holds the picture being converted to a deadline. When the process crashes,
// ends, answers nonsense or overruns the deadline, the picture it was converting fails, and a
// new process takes the pictures it had not taken up yet. Every picture given is answered once,
// through answered(), unless the pool takes it back (abandon(), letGo()).
class WorkerConnection : public QObject {
    Q_OBJECT
public:
    // Gives a process to run: 0, or the system's errno when none could be started.
    using Launcher = std::function<int(SpawnedWorker&)>;
    // The processes it ends go on a little (until they are reaped) in `endingKeeper`'s care,
    // which outlives them.
    WorkerConnection(Launcher launch, int deadlineMs, QObject* endingKeeper);
    ~WorkerConnection() override;

    // A worker holds the picture it converts and the next one, so that it never waits for the
    // program between two pictures.
    static constexpr int kPicturesAtOnce = 2;

    bool hasRoom() const { return !m_retiring && picturesInHand() < kPicturesAtOnce; }
    int picturesInHand() const { return int(m_inHand.size()); }
    bool hasProcess() const { return bool(m_process); }
    // A retiring worker takes no picture and leaves the pool once it holds none.
    bool isRetiring() const { return m_retiring; }
    void setRetiring(bool retiring) { m_retiring = retiring; }
    // How long the picture being converted may take, from the next picture taken up.
    void setDeadline(int ms) { m_deadlineMs = ms; }

    // Takes the picture (its request's coder already chosen) and sends it, starting a process
    // when there is none.
    void give(int ticket, UniqueFd picture, const worker::Request& request);
    // Starts a process now when there is none, to be ready for the first picture.
    void startProcess();
    // Ends the process and gives back the tickets of the pictures it held, unanswered.
    std::vector<int> abandon();
    // For a pool that is going: kill() on every worker first, so that they go side by side,
    // then endNow() reaps each.
    void kill() const;
    void endNow();
    // For a program about to end: kills the process without waiting for it to go and forgets
    // the pictures; the worker starts nothing after this.
    void letGo();
    // Waits, without an event loop, at most timeoutMs for what the process writes, and reads
    // it as the event loop would; false when there is no process.
    bool waitForOutput(int timeoutMs);

signals:
    void answered(int ticket, const ConverterAnswer& answer);
    // The process greeted the program, naming the ImageMagick version it converts with.
    void greeted(const QString& libraryVersion, pid_t pid);
    // It is retiring and holds no picture any more: the pool may let it go.
    void mayLeave();

private:
    // A picture given to the worker: the open file is kept until the picture is answered, so
    // that a process that ends before it took the picture up lets a new one be given it.
    struct InHand {
        int ticket = -1;
        UniqueFd picture;
        worker::Request request;
    };

    void launch();
    // Its process could not be started, for the system's reason `error`: it ends as one that
    // did.
    void launchFailed(int error);
    void send(const InHand& given);
    // The picture it converts now has this long to be answered.
    void startDeadline();
    void readAnswers();
    void readErrors();
    void answer(const ConverterAnswer& result);
    void processEnded();
    // The picture it was converting fails for `why`; the process ends, and a new one takes
    // the pictures it had not taken up yet.
    void failFirstAndRestart(const ConverterAnswer& why);
    // Ends the process and forgets the pictures.
    void retire();
    // Kills the process, if any. Its object goes once its signals are done, none of which
    // reaches this worker any more.
    void endProcess();

    Launcher m_launch;
    int m_deadlineMs;
    QObject* m_endingKeeper;
    std::unique_ptr<WorkerProcess> m_process;
    UniqueFd m_requests;  // the process's standard input: a Unix socket, which carries open files
    QString m_startError; // why its process could not be started
    worker::FrameReader m_reader;
    QByteArray m_errors;
    std::unique_ptr<QTimer> m_deadline;
    std::deque<InHand> m_inHand; // in the order they were given; the first is being converted
    bool m_retiring = false;
};
