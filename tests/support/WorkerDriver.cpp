/*
 * Drives the converter worker from a test. The worker reads request frames from a socket given as
 * its standard input. Answer frames come back on its standard output through a reader that keeps
 * partial bytes between calls. finish closes the input and returns the exit code; the destructor
 * kills a worker that is still running.
 */
#include "WorkerDriver.h"

#include "convert/FilePassing.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>

#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

// BRINDLEWICK_WORKER is used when set; otherwise brindlewick-convert in the built program's
// folder.
QString workerProgram() {
    const QString named = qEnvironmentVariable("BRINDLEWICK_WORKER");
    if (!named.isEmpty())
        return named;
    return QFileInfo(qEnvironmentVariable("BRINDLEWICK_PROGRAM"))
        .dir()
        .filePath(QStringLiteral("brindlewick-convert"));
}

WorkerDriver::WorkerDriver(int waitMs, const QProcessEnvironment& environment,
                           std::function<void()> inChild)
    : m_waitMs(waitMs) {
    int ends[2] = {-1, -1};
    if (!makeSocketPair(ends))
        qFatal("no socket pair for the worker: %s", strerror(errno));
    m_input = ends[0];
    const int workerEnd = ends[1];
    m_process.setProgram(workerProgram());
    m_process.setProcessEnvironment(environment);
    m_process.setStandardInputFile(QProcess::nullDevice());
    // This runs in the child before exec: the worker's socket end replaces standard input, and
    // then inChild may change the child further.
    m_process.setChildProcessModifier([workerEnd, inChild] {
        ::dup2(workerEnd, STDIN_FILENO);
        if (inChild)
            inChild();
    });
    m_process.start();
    ::close(workerEnd);
}

WorkerDriver::~WorkerDriver() {
    if (m_input >= 0)
        ::close(m_input);
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(m_waitMs);
    }
}

// The result is empty when no frame comes or the first frame is not a hello.
QString WorkerDriver::hello() {
    const auto frame = next();
    const auto hello = frame ? worker::decodeHello(*frame) : std::nullopt;
    return hello ? QString::fromStdString(hello->libraryVersion) : QString();
}

void WorkerDriver::send(const std::string& bytes) {
    // A worker that has gone shows in what it answered (nothing), not here.
    std::size_t done = 0;
    // A partial send goes on from where it stopped. EINTR retries, and any other failure or a zero
    // send gives up without a word.
    while (m_input >= 0 && done < bytes.size()) {
        // MSG_NOSIGNAL turns a send to a closed worker into an error, instead of SIGPIPE ending
        // the test program.
        const ssize_t sent =
            ::send(m_input, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return;
        done += std::size_t(sent);
    }
}

void WorkerDriver::sendWithFile(const std::string& frames, int file) {
    ::sendWithFile(m_input, frames, file);
}

std::optional<worker::Frame> WorkerDriver::next() {
    worker::Frame frame;
    for (;;) {
        // A frame already buffered is returned without waiting. Otherwise each wait for more
        // output lasts at most m_waitMs.
        const auto status = m_reader.next(frame);
        if (status == worker::FrameReader::Status::Frame)
            return frame;
        if (status == worker::FrameReader::Status::Broken)
            return std::nullopt;
        if (m_process.bytesAvailable() == 0 && !m_process.waitForReadyRead(m_waitMs))
            return std::nullopt;
        const QByteArray bytes = m_process.readAllStandardOutput();
        m_reader.append(bytes.constData(), std::size_t(bytes.size()));
    }
}

void WorkerDriver::sendPicture(const std::string& requestFrame, const QByteArray& picture) {
    // The picture travels as an in-memory file, sent after the request with a File frame. The
    // local descriptor is closed once it has been sent.
    const int file = ::memfd_create("picture", MFD_CLOEXEC);
    if (file < 0 || ::write(file, picture.constData(), size_t(picture.size())) != picture.size())
        qFatal("no file for the picture: %s", strerror(errno));
    sendWithFile(requestFrame + worker::encodeFrame(worker::Kind::File), file);
    ::close(file);
}

std::optional<WorkerAnswer> WorkerDriver::answerTo(const worker::Request& request,
                                                   const QByteArray& picture) {
    sendPicture(worker::encodeRequest(request), picture);
    return answer();
}

std::optional<WorkerAnswer> WorkerDriver::answer() {
    const auto frame = next();
    if (!frame)
        return std::nullopt;
    WorkerAnswer answer;
    // An icon frame means converted. Otherwise a failure frame gives the reason and words, and any
    // other frame gives nothing.
    if (const auto icon = worker::decodeIcon(*frame)) {
        answer.converted = true;
        answer.icon = QByteArray::fromStdString(icon->icon);
        answer.warning = QString::fromStdString(icon->warning);
        return answer;
    }
    const auto failure = worker::decodeFailure(*frame);
    if (!failure)
        return std::nullopt;
    answer.reason = int(failure->reason);
    answer.words = QString::fromStdString(failure->words);
    return answer;
}

int WorkerDriver::finish() {
    ::shutdown(m_input, SHUT_WR);
    // Shutting the write side lets the worker see its input end. The result is -1 on a timeout or
    // a crash. The rest of the output still goes into the reader, so next() can return frames sent
    // before the exit.
    if (!m_process.waitForFinished(m_waitMs) || m_process.exitStatus() != QProcess::NormalExit)
        return -1;
    const QByteArray rest = m_process.readAllStandardOutput();
    m_reader.append(rest.constData(), std::size_t(rest.size()));
    return m_process.exitCode();
}

QString WorkerDriver::errors() {
    // Reading empties QProcess's buffer, so each call gives only the text that came since the last
    // call.
    return QString::fromLocal8Bit(m_process.readAllStandardError());
}
