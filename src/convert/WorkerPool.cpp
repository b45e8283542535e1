#include "WorkerPool.h"

#include "FailureText.h"
#include "FilePassing.h"
#include "LibraryVersion.h"
#include "UniqueFd.h"
#include "WorkerProcess.h"
#include "convert/PictureFormat.h"
#include "platform/EndingCleanup.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <deque>

#include <unistd.h>

namespace {
// A worker holds the picture it converts and the next one, so that it never waits for the
// program between two pictures.
constexpr int kPicturesPerWorker = 2;
// The first bytes of a picture, which say what it is.
constexpr std::size_t kFirstBytes = 4096;
// The worker's last words on standard error that are kept for a failure's
// details.
constexpr int kKeptErrorBytes = 4096;
// A worker gives up on a picture 120 s after it takes it up; one that is silent for
// longer than this is stuck itself and is killed.
constexpr int kDeadlineMs = 130000;

QString text(const std::string& bytes) {
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size())).trimmed();
}

ConverterAnswer failure(const QString& reason, const QString& details = {}) {
    ConverterAnswer answer;
    answer.reason = reason;
    answer.details = details;
    return answer;
}

// The answer a worker's frame carries; nothing when the frame makes no sense.
std::optional<ConverterAnswer> answerFrom(const worker::Frame& frame) {
    ConverterAnswer answer;
    if (const auto icon = worker::decodeIcon(frame)) {
        answer.converted = true;
        answer.icon = QByteArray::fromStdString(icon->icon);
        if (!icon->warning.empty())
            answer.warning = FailureText::damagedWarning(text(icon->warning));
        return answer;
    }
    const auto failed = worker::decodeFailure(frame);
    if (!failed)
        return std::nullopt;
    const QString words = text(failed->words);
    answer.reason = FailureText::forReason(failed->reason, words);
    if (failed->reason != worker::Reason::TooLarge)
        answer.details = words;
    return answer;
}

bool isRunnable(const QString& program) {
    const QFileInfo info(program);
    return info.isFile() && info.isExecutable();
}
} // namespace

// A picture given to a worker: the pool keeps the open file until the picture is answered, so
// that a worker that ends before it took the picture up can be given it again.
struct WorkerPool::InHand {
    int ticket = -1;
    UniqueFd picture;
    worker::Request request;
};

struct WorkerPool::Worker {
    std::unique_ptr<WorkerProcess> process;
    UniqueFd requests;  // the worker's standard input: a Unix socket, which carries open files
    QString startError; // why its process could not be started
    worker::FrameReader reader;
    QByteArray errors;
    QObject* owner = nullptr; // the pool, which outlives every process it ends
    std::unique_ptr<QTimer> deadline;
    std::deque<InHand> inHand; // in the order they were given; the first is being converted
    bool retiring = false;     // above the capacity: goes once its pictures are answered

    ~Worker() {
        inHand.clear();
        endProcess();
    }
    bool hasRoom() const { return !retiring && int(inHand.size()) < kPicturesPerWorker; }
    // Kills the process, if any. Its object goes once its signals are done, and
    // none of them reaches the pool any more; the pool takes it meanwhile, so
    // that it goes with the pool at the latest, event loop or not.
    void endProcess() {
        if (deadline)
            deadline->stop();
        requests.reset();
        if (!process)
            return;
        WorkerProcess* ending = process.release();
        ending->disconnect();
        ending->setParent(owner);
        const pid_t pid = ending->processId();
        if (!ending->isRunning()) {
            endingCleanup::forgetChild(pid);
            ending->deleteLater();
            return;
        }
        ending->kill();
        QObject::connect(ending, &WorkerProcess::finished, ending, [ending, pid] {
            endingCleanup::forgetChild(pid);
            ending->deleteLater();
        });
    }
};

WorkerPool::WorkerPool(QString workerProgram, int workers, QObject* parent)
    : Converter(parent), m_program(std::move(workerProgram)), m_deadlineMs(kDeadlineMs) {
    qRegisterMetaType<ConverterAnswer>();
    setCapacity(workers);
}

WorkerPool::~WorkerPool() {
    // It reads the map of a worker's memory: before the worker goes.
    if (m_remembering)
        m_remembering->wait();
    // Nothing is left behind: a worker keeps no file, so killing it loses nothing. All are
    // killed first, so that they go side by side.
    for (auto& worker : m_workers)
        if (worker->process)
            worker->process->kill();
    for (auto& worker : m_workers) {
        worker->inHand.clear();
        worker->requests.reset();
        if (worker->process) {
            const pid_t pid = worker->process->processId();
            worker->process.reset(); // killed and reaped
            endingCleanup::forgetChild(pid);
        }
    }
    // The processes already ended whose objects wait for an event loop.
    for (WorkerProcess* ending : findChildren<WorkerProcess*>(Qt::FindDirectChildrenOnly)) {
        const pid_t pid = ending->processId();
        delete ending;
        endingCleanup::forgetChild(pid);
    }
    for (SpawnedWorker& unused : m_adopted)
        discardWorker(unused);
}

QString WorkerPool::unavailableReason() const {
    if (isRunnable(m_program))
        return {};
    return FailureText::workerMissing(m_program);
}

void WorkerPool::setCapacity(int workers) {
    workers = std::max(1, workers);
    int kept = 0;
    for (auto it = m_workers.begin(); it != m_workers.end();) {
        Worker& worker = **it;
        if (kept < workers) {
            worker.retiring = false;
            ++kept;
            ++it;
        } else if (worker.inHand.empty()) {
            it = m_workers.erase(it); // its process ends with it
        } else {
            worker.retiring = true;
            ++it;
        }
    }
    for (; kept < workers; ++kept) {
        m_workers.push_back(std::make_unique<Worker>());
        m_workers.back()->owner = this;
    }
}

void WorkerPool::setDeadline(int ms) {
    m_deadlineMs = ms;
}

int WorkerPool::capacity() const {
    return kPicturesPerWorker *
           int(std::count_if(m_workers.begin(), m_workers.end(),
                             [](const auto& worker) { return !worker->retiring; }));
}

WorkerPool::Worker* WorkerPool::workerWithRoom() {
    // An idle worker first, then one that has only the picture it converts.
    Worker* best = nullptr;
    for (auto& worker : m_workers)
        if (worker->hasRoom() && (!best || worker->inHand.size() < best->inHand.size()))
            best = worker.get();
    return best;
}

void WorkerPool::answerLater(int ticket, const ConverterAnswer& answer) {
    QMetaObject::invokeMethod(
        this, [this, ticket, answer] { emit answered(ticket, answer); }, Qt::QueuedConnection);
}

void WorkerPool::submit(int ticket, OpenPicture picture, const worker::Request& request) {
    UniqueFd file(picture.fd);
    Worker* worker = workerWithRoom();
    if (!worker) {
        answerLater(ticket, failure(FailureText::noFreeWorker()));
        return;
    }
    if (const QString problem = unavailableReason(); !problem.isEmpty()) {
        answerLater(ticket, failure(problem));
        return;
    }
    // The first bytes say what the picture is; anything else never reaches a
    // decoder.
    char first[kFirstBytes];
    ssize_t got = -1;
    do
        got = ::pread(file.get(), first, sizeof first, 0);
    while (got < 0 && errno == EINTR);
    if (got <= 0) {
        const QString why =
            got < 0 ? QString::fromLocal8Bit(std::strerror(errno)) : FailureText::emptyFile();
        answerLater(ticket, failure(FailureText::unreadableFile(why)));
        return;
    }
    const char* coder = worker::coderFor(first, size_t(got));
    if (!coder) {
        answerLater(ticket, failure(FailureText::notAPicture()));
        return;
    }
    InHand given;
    given.ticket = ticket;
    given.picture = std::move(file);
    given.request = request;
    given.request.coder = coder;
    worker->inHand.push_back(std::move(given));
    if (!worker->process)
        startProcess(*worker);
    else
        send(*worker, worker->inHand.back());
    if (worker->inHand.size() == 1)
        startDeadline(*worker);
}

void WorkerPool::startIdleWorkers() {
    if (!unavailableReason().isEmpty())
        return; // each picture says why, as it comes
    for (auto& worker : m_workers)
        if (!worker->process && !worker->retiring)
            startProcess(*worker);
}

QString WorkerPool::waitForLibraryVersion(int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    while (m_libraryVersion.isEmpty() && !deadline.hasExpired()) {
        // A worker that ends meanwhile loses its process, and with none left there is no one
        // to wait for.
        const auto running = std::find_if(m_workers.begin(), m_workers.end(),
                                          [](const auto& worker) { return bool(worker->process); });
        if (running == m_workers.end())
            break;
        // Its frames are read as they come, by the same path as in the event loop.
        (*running)->process->waitForReadyRead(int(deadline.remainingTime()));
    }
    return m_libraryVersion;
}

void WorkerPool::adopt(const SpawnedWorker& started) {
    m_adopted.push_back(started);
}

void WorkerPool::startProcess(Worker& worker) {
    worker.reader = {};
    worker.errors.clear();
    worker.startError.clear();
    SpawnedWorker started;
    if (!m_adopted.empty()) {
        started = m_adopted.front();
        m_adopted.pop_front();
    } else if (const int error = spawnWorker(QFile::encodeName(m_program).constData(), started)) {
        startFailed(worker, error);
        return;
    }
    worker.requests.reset(started.requests);
    worker.process = std::make_unique<WorkerProcess>(started);
    WorkerProcess* process = worker.process.get();
    // Recorded for an ending the event loop never sees (a signal, the window's exit).
    endingCleanup::addChild(process->processId());
    Worker* w = &worker;
    connect(process, &WorkerProcess::readyReadStandardOutput, this, [this, w] { readAnswers(*w); });
    connect(process, &WorkerProcess::readyReadStandardError, this, [w] {
        w->errors += w->process->readAllStandardError();
        if (w->errors.size() > kKeptErrorBytes)
            w->errors = w->errors.right(kKeptErrorBytes);
    });
    connect(process, &WorkerProcess::finished, this, [this, w] { workerEnded(*w); });
    for (const InHand& given : worker.inHand)
        send(worker, given);
}

void WorkerPool::startFailed(Worker& worker, int error) {
    worker.startError = QString::fromLocal8Bit(std::strerror(error));
    Worker* w = &worker;
    QMetaObject::invokeMethod(
        this, [this, w] { workerEnded(*w); }, Qt::QueuedConnection);
}

void WorkerPool::send(Worker& worker, const InHand& given) const {
    // A worker that has gone meanwhile is seen to end (EPIPE here), and what it held is dealt
    // with then.
    if (!worker.requests.isOpen())
        return;
    const std::string frames =
        worker::encodeRequest(given.request) + worker::encodeFrame(worker::Kind::File);
    // A socket that refuses what a live worker should get leaves the worker waiting for ever:
    // it is ended, and its pictures are dealt with as for any worker that ends.
    if (!sendWithFile(worker.requests.get(), frames, given.picture.get()) && errno != EPIPE &&
        errno != ECONNRESET && worker.process)
        worker.process->kill();
}

void WorkerPool::startDeadline(Worker& worker) {
    if (!worker.deadline) {
        worker.deadline = std::make_unique<QTimer>();
        worker.deadline->setSingleShot(true);
        Worker* w = &worker;
        connect(worker.deadline.get(), &QTimer::timeout, this, [this, w] {
            if (!w->inHand.empty())
                timedOut(*w);
        });
    }
    worker.deadline->start(m_deadlineMs);
}

void WorkerPool::readAnswers(Worker& worker) {
    const QByteArray bytes = worker.process->readAllStandardOutput();
    worker.reader.append(bytes.constData(), size_t(bytes.size()));
    worker::Frame frame;
    for (;;) {
        const auto status = worker.reader.next(frame);
        if (status == worker::FrameReader::Status::NeedMore)
            return;
        // The worker's greeting names its library, which About and --version tell.
        if (status == worker::FrameReader::Status::Frame && frame.kind == worker::Kind::Hello) {
            if (const auto hello = worker::decodeHello(frame)) {
                const bool first = m_libraryVersion.isEmpty();
                m_libraryVersion = text(hello->libraryVersion);
                if (first) {
                    // Kept for the next "--version", which then starts no worker.
                    m_remembering.reset(
                        QThread::create([program = m_program, pid = worker.process->processId(),
                                         version = m_libraryVersion] {
                            rememberLibraryVersion(program, pid, version);
                        }));
                    m_remembering->start();
                    emit greeted(m_libraryVersion);
                }
            }
            continue;
        }
        std::optional<ConverterAnswer> result;
        if (status == worker::FrameReader::Status::Frame && !worker.inHand.empty() &&
            (frame.kind == worker::Kind::Icon || frame.kind == worker::Kind::Failure))
            result = answerFrom(frame);
        if (!result) {
            // Nothing it says from here on can be trusted: it goes, and the picture it was
            // converting fails.
            failFirstAndRestart(worker, failure(FailureText::unreadableAnswer()));
            return;
        }
        answer(worker, *result);
    }
}

void WorkerPool::answer(Worker& worker, const ConverterAnswer& result) {
    const int ticket = worker.inHand.front().ticket;
    worker.inHand.pop_front();
    if (worker.inHand.empty()) {
        if (worker.deadline)
            worker.deadline->stop();
        if (worker.retiring)
            removeLater(worker);
    } else {
        startDeadline(worker); // the next picture is taken up now
    }
    answerLater(ticket, result);
}

void WorkerPool::workerEnded(Worker& worker) {
    if (worker.process)
        endingCleanup::forgetChild(worker.process->processId());
    QString details = QString::fromLocal8Bit(worker.errors).trimmed();
    QString reason;
    if (!worker.process)
        reason = FailureText::workerNotStarted(worker.startError);
    else if (worker.process->crashed())
        reason = FailureText::workerCrashed();
    else
        reason = FailureText::workerEnded(worker.process->exitCode());
    failFirstAndRestart(worker, failure(reason, details));
}

void WorkerPool::timedOut(Worker& worker) {
    failFirstAndRestart(worker, failure(FailureText::timedOut()));
}

void WorkerPool::failFirstAndRestart(Worker& worker, const ConverterAnswer& why) {
    const bool failedToStart = !worker.process;
    std::deque<InHand> waiting = std::move(worker.inHand);
    worker.inHand.clear();
    retire(worker);
    if (waiting.empty())
        return;
    answerLater(waiting.front().ticket, why);
    waiting.pop_front();
    if (waiting.empty())
        return;
    // The pictures it had not taken up yet go to a new process, unless none can start: then
    // each fails as the first did.
    if (failedToStart) {
        for (const InHand& given : waiting)
            answerLater(given.ticket, why);
        return;
    }
    worker.inHand = std::move(waiting);
    startProcess(worker);
    startDeadline(worker);
}

void WorkerPool::retire(Worker& worker) {
    worker.inHand.clear();
    worker.endProcess();
    if (worker.retiring)
        removeLater(worker);
}

void WorkerPool::removeLater(Worker& worker) {
    Worker* gone = &worker;
    QMetaObject::invokeMethod(
        this,
        [this, gone] {
            const auto it = std::find_if(m_workers.begin(), m_workers.end(),
                                         [gone](const auto& w) { return w.get() == gone; });
            if (it != m_workers.end() && gone->inHand.empty() && gone->retiring)
                m_workers.erase(it);
        },
        Qt::QueuedConnection);
}

void WorkerPool::letWorkersGo() {
    if (m_remembering)
        m_remembering->wait();
    for (auto& worker : m_workers) {
        worker->inHand.clear();
        worker->retiring = true;
        worker->requests.reset();
        if (worker->process) {
            worker->process->killAndForget();
            endingCleanup::forgetChild(worker->process->processId());
        }
    }
    for (SpawnedWorker& unused : m_adopted) {
        ::kill(unused.pid, SIGKILL);
        unused.pid = -1; // not waited for
        discardWorker(unused);
    }
    m_adopted.clear();
}

void WorkerPool::abandonAll() {
    for (auto& worker : m_workers) {
        if (worker->inHand.empty())
            continue;
        std::vector<int> tickets;
        for (const InHand& given : worker->inHand)
            tickets.push_back(given.ticket);
        retire(*worker);
        for (const int ticket : tickets)
            answerLater(ticket, failure(FailureText::abandoned()));
    }
}
