#include "WorkerPool.h"

#include "FailureText.h"
#include "LibraryVersionCache.h"
#include "UniqueFd.h"
#include "WorkerConnection.h"
#include "WorkerProcess.h"
#include "convert/PictureFormat.h"
#include "platform/EndingCleanup.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <deque>

#include <unistd.h>

namespace {
// The first bytes of a picture, which say what it is.
constexpr std::size_t kFirstBytes = 4096;
// A worker gives up on a picture 120 s after it takes it up; one that is silent for
// longer than this is stuck itself and is killed.
constexpr int kDeadlineMs = 130000;

bool isRunnable(const QString& program) {
    const QFileInfo info(program);
    return info.isFile() && info.isExecutable();
}
} // namespace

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
        worker->kill();
    for (auto& worker : m_workers)
        worker->endNow();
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
        WorkerConnection& worker = **it;
        if (kept < workers) {
            worker.setRetiring(false);
            ++kept;
            ++it;
        } else if (worker.picturesInHand() == 0) {
            it = m_workers.erase(it); // its process ends with it
        } else {
            worker.setRetiring(true);
            ++it;
        }
    }
    for (; kept < workers; ++kept)
        addWorker();
}

void WorkerPool::addWorker() {
    auto worker = std::make_unique<WorkerConnection>(
        [this](SpawnedWorker& started) { return launch(started); }, m_deadlineMs, this);
    WorkerConnection* added = worker.get();
    connect(added, &WorkerConnection::answered, this, &WorkerPool::answerLater);
    connect(added, &WorkerConnection::greeted, this, &WorkerPool::greetedBy);
    connect(added, &WorkerConnection::mayLeave, this, [this, added] { removeLater(added); });
    m_workers.push_back(std::move(worker));
}

void WorkerPool::setDeadline(int ms) {
    m_deadlineMs = ms;
    for (auto& worker : m_workers)
        worker->setDeadline(ms);
}

int WorkerPool::capacity() const {
    return WorkerConnection::kPicturesAtOnce *
           int(std::count_if(m_workers.begin(), m_workers.end(),
                             [](const auto& worker) { return !worker->isRetiring(); }));
}

WorkerConnection* WorkerPool::workerWithRoom() {
    // An idle worker first, then one that has only the picture it converts.
    WorkerConnection* best = nullptr;
    for (auto& worker : m_workers)
        if (worker->hasRoom() && (!best || worker->picturesInHand() < best->picturesInHand()))
            best = worker.get();
    return best;
}

void WorkerPool::answerLater(int ticket, const ConverterAnswer& answer) {
    QMetaObject::invokeMethod(
        this, [this, ticket, answer] { emit answered(ticket, answer); }, Qt::QueuedConnection);
}

void WorkerPool::submit(int ticket, OpenPicture picture, const worker::Request& request) {
    UniqueFd file(picture.fd);
    WorkerConnection* worker = workerWithRoom();
    if (!worker) {
        answerLater(ticket, notConverted(FailureText::noFreeWorker()));
        return;
    }
    if (const QString problem = unavailableReason(); !problem.isEmpty()) {
        answerLater(ticket, notConverted(problem));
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
        answerLater(ticket, notConverted(FailureText::unreadableFile(why)));
        return;
    }
    const char* coder = worker::coderFor(first, size_t(got));
    if (!coder) {
        answerLater(ticket, notConverted(FailureText::notAPicture()));
        return;
    }
    worker::Request withCoder = request;
    withCoder.coder = coder;
    worker->give(ticket, std::move(file), withCoder);
}

void WorkerPool::startIdleWorkers() {
    if (!unavailableReason().isEmpty())
        return; // each picture says why, as it comes
    for (auto& worker : m_workers)
        worker->startProcess();
}

QString WorkerPool::waitForLibraryVersion(int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    while (m_libraryVersion.isEmpty() && !deadline.hasExpired()) {
        // A worker that ends meanwhile loses its process, and with none left there is no one
        // to wait for. Its frames are read as they come, by the same path as in the event loop.
        const auto running = std::find_if(m_workers.begin(), m_workers.end(),
                                          [](const auto& worker) { return worker->hasProcess(); });
        if (running == m_workers.end() || !(*running)->waitForOutput(int(deadline.remainingTime())))
            break;
    }
    return m_libraryVersion;
}

void WorkerPool::adopt(const SpawnedWorker& started) {
    m_adopted.push_back(started);
}

int WorkerPool::launch(SpawnedWorker& started) {
    if (m_adopted.empty())
        return spawnWorker(QFile::encodeName(m_program).constData(), started);
    started = m_adopted.front();
    m_adopted.pop_front();
    return 0;
}

void WorkerPool::greetedBy(const QString& libraryVersion, pid_t pid) {
    const bool first = m_libraryVersion.isEmpty();
    m_libraryVersion = libraryVersion;
    if (!first)
        return;
    // Kept for the next "--version", which then starts no worker.
    m_remembering.reset(QThread::create([program = m_program, pid, version = m_libraryVersion] {
        rememberLibraryVersion(program, pid, version);
    }));
    m_remembering->start();
    emit greeted(m_libraryVersion);
}

void WorkerPool::removeLater(WorkerConnection* worker) {
    QMetaObject::invokeMethod(
        this,
        [this, worker] {
            const auto it = std::find_if(m_workers.begin(), m_workers.end(),
                                         [worker](const auto& w) { return w.get() == worker; });
            if (it != m_workers.end() && worker->picturesInHand() == 0 && worker->isRetiring())
                m_workers.erase(it);
        },
        Qt::QueuedConnection);
}

void WorkerPool::letWorkersGo() {
    if (m_remembering)
        m_remembering->wait();
    for (auto& worker : m_workers)
        worker->letGo();
    for (SpawnedWorker& unused : m_adopted) {
        ::kill(unused.pid, SIGKILL);
        unused.pid = -1; // not waited for
        discardWorker(unused);
    }
    m_adopted.clear();
}

void WorkerPool::abandonAll() {
    for (auto& worker : m_workers) {
        if (worker->picturesInHand() == 0)
            continue; // an idle worker keeps its process for the next run
        for (const int ticket : worker->abandon())
            answerLater(ticket, notConverted(FailureText::abandoned()));
    }
}
