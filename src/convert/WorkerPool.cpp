#include "WorkerPool.h"

#include "FailureText.h"
#include "UniqueFd.h"
#include "convert/PictureFormat.h"
#include "platform/EndingCleanup.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QMetaObject>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

#include <sys/prctl.h>
#include <unistd.h>

namespace {
// Bytes of the picture waiting in the pipe's buffer before the next chunk is
// read.
constexpr qint64 kBufferedChunks = 2 * qint64(worker::kChunkSize);
// The worker's last words on standard error that are kept for a failure's
// details.
constexpr int kKeptErrorBytes = 4096;
// A worker gives up on a picture 120 s after its End; one that is silent for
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

void endWithParent() {
    // The worker does this too; doing it here as well leaves no moment in which
    // it could be orphaned.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
}

bool isRunnable(const QString& program) {
    const QFileInfo info(program);
    return info.isFile() && info.isExecutable();
}
} // namespace

struct WorkerPool::Worker {
    std::unique_ptr<QProcess> process;
    worker::FrameReader reader;
    QByteArray errors;
    QObject* owner = nullptr; // the pool, which outlives every process it ends
    std::unique_ptr<QTimer> deadline;
    int ticket = -1;  // the picture in hand; -1 when idle
    UniqueFd picture; // the rest of the picture still to send
    quint64 sent = 0; // bytes of the picture sent so far
    QString readProblem;
    bool retiring = false; // above the capacity: goes once its picture is answered

    ~Worker() {
        closePicture();
        endProcess();
    }
    bool isIdle() const { return ticket < 0 && !retiring; }
    // Kills the process, if any. Its object goes once its signals are done, and
    // none of them reaches the pool any more; the pool takes it meanwhile, so
    // that it goes with the pool at the latest, event loop or not.
    void endProcess() {
        if (deadline)
            deadline->stop();
        if (!process)
            return;
        QProcess* ending = process.release();
        ending->disconnect();
        ending->setParent(owner);
        const pid_t pid = pid_t(ending->processId());
        if (ending->state() == QProcess::NotRunning) {
            endingCleanup::forgetChild(pid);
            ending->deleteLater();
            return;
        }
        ending->kill();
        QObject::connect(ending, &QProcess::finished, ending, [ending, pid] {
            endingCleanup::forgetChild(pid);
            ending->deleteLater();
        });
    }
    void closePicture() { picture.reset(); }
};

WorkerPool::WorkerPool(QString workerProgram, int workers, QObject* parent)
    : Converter(parent), m_program(std::move(workerProgram)), m_deadlineMs(kDeadlineMs) {
    qRegisterMetaType<ConverterAnswer>();
    setCapacity(workers);
}

namespace {
void killAndReap(QProcess& process) {
    process.disconnect();
    const pid_t pid = pid_t(process.processId());
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(1000);
    }
    endingCleanup::forgetChild(pid);
}
} // namespace

WorkerPool::~WorkerPool() {
    // Nothing is left behind: a worker keeps no file, so killing it loses
    // nothing.
    for (auto& worker : m_workers) {
        worker->closePicture();
        if (worker->process) {
            killAndReap(*worker->process);
            worker->process.reset();
        }
    }
    // The processes already ended whose objects wait for an event loop.
    for (QProcess* ending : findChildren<QProcess*>(Qt::FindDirectChildrenOnly)) {
        killAndReap(*ending);
        delete ending;
    }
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
        } else if (worker.ticket < 0) {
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
    return int(std::count_if(m_workers.begin(), m_workers.end(),
                             [](const auto& worker) { return !worker->retiring; }));
}

WorkerPool::Worker* WorkerPool::idleWorker() {
    for (auto& worker : m_workers)
        if (worker->isIdle())
            return worker.get();
    return nullptr;
}

void WorkerPool::answerLater(int ticket, const ConverterAnswer& answer) {
    QMetaObject::invokeMethod(
        this, [this, ticket, answer] { emit answered(ticket, answer); }, Qt::QueuedConnection);
}

void WorkerPool::submit(int ticket, OpenPicture picture, const worker::Request& request) {
    UniqueFd file(picture.fd);
    Worker* worker = idleWorker();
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
    std::string first(worker::kChunkSize, '\0');
    const ssize_t got = ::read(file.get(), first.data(), first.size());
    if (got <= 0) {
        const QString why =
            got < 0 ? QString::fromLocal8Bit(std::strerror(errno)) : FailureText::emptyFile();
        answerLater(ticket, failure(FailureText::unreadableFile(why)));
        return;
    }
    first.resize(size_t(got));
    const char* coder = worker::coderFor(first.data(), first.size());
    if (!coder) {
        answerLater(ticket, failure(FailureText::notAPicture()));
        return;
    }
    worker::Request withCoder = request;
    withCoder.coder = coder;

    if (!worker->process)
        startProcess(*worker);
    worker->ticket = ticket;
    worker->picture = std::move(file);
    worker->sent = quint64(got);
    worker->readProblem.clear();
    if (!worker->deadline) {
        worker->deadline = std::make_unique<QTimer>();
        worker->deadline->setSingleShot(true);
        connect(worker->deadline.get(), &QTimer::timeout, this, [this, worker] {
            if (worker->ticket >= 0)
                timedOut(*worker);
        });
    }
    worker->deadline->start(m_deadlineMs);
    const std::string frames =
        worker::encodeRequest(withCoder) + worker::encodeFrame(worker::Kind::Chunk, first);
    worker->process->write(frames.data(), qint64(frames.size()));
    feed(*worker);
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

void WorkerPool::startProcess(Worker& worker) {
    worker.process = std::make_unique<QProcess>();
    worker.reader = {};
    worker.errors.clear();
    QProcess* process = worker.process.get();
    process->setProgram(m_program);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Each worker converts one picture at a time; the pool is what runs them side
    // by side.
    environment.insert(QStringLiteral("MAGICK_THREAD_LIMIT"), QStringLiteral("1"));
    process->setProcessEnvironment(environment);
    process->setChildProcessModifier(endWithParent);
    Worker* w = &worker;
    connect(process, &QProcess::bytesWritten, this, [this, w] { feed(*w); });
    connect(process, &QProcess::readyReadStandardOutput, this, [this, w] { readAnswers(*w); });
    connect(process, &QProcess::readyReadStandardError, this, [w] {
        w->errors += w->process->readAllStandardError();
        if (w->errors.size() > kKeptErrorBytes)
            w->errors = w->errors.right(kKeptErrorBytes);
    });
    connect(process, &QProcess::finished, this, [this, w] { workerEnded(*w); });
    connect(process, &QProcess::errorOccurred, this, [this, w](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            workerEnded(*w);
    });
    process->start();
    // Recorded for an ending the event loop never sees (a signal, the window's
    // exit).
    if (process->processId() > 0)
        endingCleanup::addChild(pid_t(process->processId()));
}

void WorkerPool::feed(Worker& worker) const {
    // The worker takes what it was sent: the pool waits on it from now on.
    if (worker.ticket >= 0 && worker.deadline)
        worker.deadline->start(m_deadlineMs);
    // The picture goes in chunks as the pipe takes them, so that no picture is
    // ever held whole. A file that grows while it is read is read only until it
    // is past the largest picture: the worker refuses it from what it got.
    while (worker.picture.isOpen() && worker.process &&
           worker.process->bytesToWrite() < kBufferedChunks) {
        const quint64 room =
            worker.sent > worker::kLargestPicture ? 0 : worker::kLargestPicture + 1 - worker.sent;
        const quint64 wanted = std::min<quint64>(worker::kChunkSize, room);
        std::string chunk(wanted, '\0');
        const ssize_t got =
            wanted == 0 ? 0 : ::read(worker.picture.get(), chunk.data(), chunk.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got > 0) {
            worker.sent += quint64(got);
            chunk.resize(size_t(got));
            const std::string frame = worker::encodeFrame(worker::Kind::Chunk, chunk);
            worker.process->write(frame.data(), qint64(frame.size()));
            continue;
        }
        if (got < 0)
            worker.readProblem = QString::fromLocal8Bit(std::strerror(errno));
        worker.closePicture();
        const std::string end = worker::encodeFrame(worker::Kind::End);
        worker.process->write(end.data(), qint64(end.size()));
    }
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
                if (first)
                    emit greeted(m_libraryVersion);
            }
            continue;
        }
        std::optional<ConverterAnswer> result;
        if (status == worker::FrameReader::Status::Frame && worker.ticket >= 0 &&
            (frame.kind == worker::Kind::Icon || frame.kind == worker::Kind::Failure))
            result = answerFrom(frame);
        if (!result) {
            // Nothing it says from here on can be trusted: it goes, and its picture
            // fails.
            const int ticket = worker.ticket;
            retire(worker);
            if (ticket >= 0)
                answerLater(ticket, failure(FailureText::unreadableAnswer()));
            return;
        }
        if (!worker.readProblem.isEmpty())
            result = failure(FailureText::unreadableFile(worker.readProblem));
        answer(worker, *result);
    }
}

void WorkerPool::answer(Worker& worker, const ConverterAnswer& result) {
    const int ticket = worker.ticket;
    worker.ticket = -1;
    if (worker.deadline)
        worker.deadline->stop();
    worker.closePicture();
    if (worker.retiring)
        removeLater(worker);
    answerLater(ticket, result);
}

void WorkerPool::workerEnded(Worker& worker) {
    endingCleanup::forgetChild(pid_t(worker.process->processId()));
    const int ticket = worker.ticket;
    QString details = QString::fromLocal8Bit(worker.errors).trimmed();
    QString reason;
    if (worker.process->error() == QProcess::FailedToStart)
        reason = FailureText::workerNotStarted(worker.process->errorString());
    else if (worker.process->exitStatus() == QProcess::CrashExit)
        reason = FailureText::workerCrashed();
    else
        reason = FailureText::workerEnded(worker.process->exitCode());
    retire(worker);
    if (ticket >= 0)
        answerLater(ticket, failure(reason, details));
}

void WorkerPool::timedOut(Worker& worker) {
    const int ticket = worker.ticket;
    retire(worker);
    answerLater(ticket, failure(FailureText::timedOut()));
}

void WorkerPool::retire(Worker& worker) {
    worker.ticket = -1;
    worker.closePicture();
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
            if (it != m_workers.end() && gone->ticket < 0 && gone->retiring)
                m_workers.erase(it);
        },
        Qt::QueuedConnection);
}

void WorkerPool::abandonAll() {
    for (auto& worker : m_workers) {
        if (worker->ticket < 0)
            continue;
        const int ticket = worker->ticket;
        retire(*worker);
        answerLater(ticket, failure(FailureText::abandoned()));
    }
}
