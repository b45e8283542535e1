#include "WorkerConnection.h"

#include "FailureText.h"
#include "FilePassing.h"
#include "WorkerProcess.h"
#include "platform/EndingCleanup.h"

#include <QMetaObject>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <optional>

namespace {
// The worker's last words on standard error that are kept for a failure's details.
constexpr int kKeptErrorBytes = 4096;

QString text(const std::string& bytes) {
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size())).trimmed();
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
} // namespace

WorkerConnection::WorkerConnection(Launcher launch, int deadlineMs, QObject* endingKeeper)
    : m_launch(std::move(launch)), m_deadlineMs(deadlineMs), m_endingKeeper(endingKeeper) {}

WorkerConnection::~WorkerConnection() {
    m_inHand.clear();
    endProcess();
}

void WorkerConnection::give(int ticket, UniqueFd picture, const worker::Request& request) {
    InHand given;
    given.ticket = ticket;
    given.picture = std::move(picture);
    given.request = request;
    m_inHand.push_back(std::move(given));
    if (!m_process)
        launch();
    else
        send(m_inHand.back());
    if (m_inHand.size() == 1)
        startDeadline();
}

void WorkerConnection::startProcess() {
    if (!m_process && !m_retiring)
        launch();
}

void WorkerConnection::launch() {
    m_reader = {};
    m_errors.clear();
    m_startError.clear();
    SpawnedWorker started;
    if (const int error = m_launch(started)) {
        launchFailed(error);
        return;
    }
    m_requests.reset(started.requests);
    m_process = std::make_unique<WorkerProcess>(started);
    WorkerProcess* process = m_process.get();
    // Recorded for an ending the event loop never sees (a signal, the window's exit).
    endingCleanup::addChild(process->processId());
    connect(process, &WorkerProcess::readyReadStandardOutput, this, &WorkerConnection::readAnswers);
    connect(process, &WorkerProcess::readyReadStandardError, this, &WorkerConnection::readErrors);
    connect(process, &WorkerProcess::finished, this, &WorkerConnection::processEnded);
    for (const InHand& given : m_inHand)
        send(given);
}

void WorkerConnection::launchFailed(int error) {
    m_startError = QString::fromLocal8Bit(std::strerror(error));
    QMetaObject::invokeMethod(this, &WorkerConnection::processEnded, Qt::QueuedConnection);
}

void WorkerConnection::send(const InHand& given) {
    // A process that has gone meanwhile is seen to end (EPIPE here), and what it held is dealt
    // with then.
    if (!m_requests.isOpen())
        return;
    const std::string frames =
        worker::encodeRequest(given.request) + worker::encodeFrame(worker::Kind::File);
    // A socket that refuses what a live worker should get leaves the worker waiting for ever:
    // it is ended, and its pictures are dealt with as for any worker that ends.
    if (!sendWithFile(m_requests.get(), frames, given.picture.get()) && errno != EPIPE &&
        errno != ECONNRESET && m_process)
        m_process->kill();
}

void WorkerConnection::startDeadline() {
    if (!m_deadline) {
        m_deadline = std::make_unique<QTimer>();
        m_deadline->setSingleShot(true);
        connect(m_deadline.get(), &QTimer::timeout, this, [this] {
            if (!m_inHand.empty())
                failFirstAndRestart(notConverted(FailureText::timedOut()));
        });
    }
    m_deadline->start(m_deadlineMs);
}

void WorkerConnection::readErrors() {
    m_errors += m_process->readAllStandardError();
    if (m_errors.size() > kKeptErrorBytes)
        m_errors = m_errors.right(kKeptErrorBytes);
}

void WorkerConnection::readAnswers() {
    const QByteArray bytes = m_process->readAllStandardOutput();
    m_reader.append(bytes.constData(), size_t(bytes.size()));
    worker::Frame frame;
    for (;;) {
        const auto status = m_reader.next(frame);
        if (status == worker::FrameReader::Status::NeedMore)
            return;
        // The worker's greeting names its library, which About and --version tell.
        if (status == worker::FrameReader::Status::Frame && frame.kind == worker::Kind::Hello) {
            if (const auto hello = worker::decodeHello(frame))
                emit greeted(text(hello->libraryVersion), m_process->processId());
            continue;
        }
        std::optional<ConverterAnswer> result;
        if (status == worker::FrameReader::Status::Frame && !m_inHand.empty() &&
            (frame.kind == worker::Kind::Icon || frame.kind == worker::Kind::Failure))
            result = answerFrom(frame);
        if (!result) {
            // Nothing it says from here on can be trusted: it goes, and the picture it was
            // converting fails.
            failFirstAndRestart(notConverted(FailureText::unreadableAnswer()));
            return;
        }
        answer(*result);
    }
}

void WorkerConnection::answer(const ConverterAnswer& result) {
    const int ticket = m_inHand.front().ticket;
    m_inHand.pop_front();
    if (m_inHand.empty()) {
        if (m_deadline)
            m_deadline->stop();
        if (m_retiring)
            emit mayLeave();
    } else {
        startDeadline(); // the next picture is taken up now
    }
    emit answered(ticket, result);
}

void WorkerConnection::processEnded() {
    if (m_process)
        endingCleanup::forgetChild(m_process->processId());
    QString details = QString::fromLocal8Bit(m_errors).trimmed();
    QString reason;
    if (!m_process)
        reason = FailureText::workerNotStarted(m_startError);
    else if (m_process->crashed())
        reason = FailureText::workerCrashed();
    else
        reason = FailureText::workerEnded(m_process->exitCode());
    failFirstAndRestart(notConverted(reason, details));
}

void WorkerConnection::failFirstAndRestart(const ConverterAnswer& why) {
    const bool failedToStart = !m_process;
    std::deque<InHand> waiting = std::move(m_inHand);
    m_inHand.clear();
    retire();
    if (waiting.empty())
        return;
    emit answered(waiting.front().ticket, why);
    waiting.pop_front();
    if (waiting.empty())
        return;
    // The pictures it had not taken up yet go to a new process, unless none can start: then
    // each fails as the first did.
    if (failedToStart) {
        for (const InHand& given : waiting)
            emit answered(given.ticket, why);
        return;
    }
    m_inHand = std::move(waiting);
    launch();
    startDeadline();
}

std::vector<int> WorkerConnection::abandon() {
    std::vector<int> tickets;
    for (const InHand& given : m_inHand)
        tickets.push_back(given.ticket);
    retire();
    return tickets;
}

void WorkerConnection::retire() {
    m_inHand.clear();
    endProcess();
    if (m_retiring)
        emit mayLeave();
}

void WorkerConnection::endProcess() {
    if (m_deadline)
        m_deadline->stop();
    m_requests.reset();
    if (!m_process)
        return;
    // The ending process is kept by the pool, which outlives every process it ends, so that it
    // goes with the pool at the latest, event loop or not.
    WorkerProcess* ending = m_process.release();
    ending->disconnect();
    ending->setParent(m_endingKeeper);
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

void WorkerConnection::kill() const {
    if (m_process)
        m_process->kill();
}

void WorkerConnection::endNow() {
    m_inHand.clear();
    m_requests.reset();
    if (!m_process)
        return;
    const pid_t pid = m_process->processId();
    m_process.reset(); // killed and reaped
    endingCleanup::forgetChild(pid);
}

void WorkerConnection::letGo() {
    m_inHand.clear();
    m_retiring = true;
    m_requests.reset();
    if (!m_process)
        return;
    m_process->killAndForget();
    endingCleanup::forgetChild(m_process->processId());
}

bool WorkerConnection::waitForOutput(int timeoutMs) {
    if (!m_process)
        return false;
    m_process->waitForReadyRead(timeoutMs);
    return true;
}
