#include "WorkerDriver.h"

#include <QDir>
#include <QFileInfo>

QString workerProgram() {
    const QString named = qEnvironmentVariable("BRINDLEWICK_WORKER");
    if (!named.isEmpty())
        return named;
    return QFileInfo(qEnvironmentVariable("BRINDLEWICK_PROGRAM"))
        .dir()
        .filePath(QStringLiteral("brindlewick-convert"));
}

std::string pictureFrames(const std::string& requestFrame, const QByteArray& picture) {
    std::string frames = requestFrame;
    for (qsizetype at = 0; at < picture.size(); at += qsizetype(worker::kChunkSize))
        frames += worker::encodeFrame(worker::Kind::Chunk,
                                      picture.mid(at, qsizetype(worker::kChunkSize)).toStdString());
    return frames + worker::encodeFrame(worker::Kind::End);
}

WorkerDriver::WorkerDriver(int waitMs, const QProcessEnvironment& environment,
                           std::function<void()> inChild)
    : m_waitMs(waitMs) {
    m_process.setProgram(workerProgram());
    m_process.setProcessEnvironment(environment);
    if (inChild)
        m_process.setChildProcessModifier(inChild);
    m_process.start();
}

WorkerDriver::~WorkerDriver() {
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(m_waitMs);
    }
}

QString WorkerDriver::hello() {
    const auto frame = next();
    const auto hello = frame ? worker::decodeHello(*frame) : std::nullopt;
    return hello ? QString::fromStdString(hello->libraryVersion) : QString();
}

void WorkerDriver::send(const std::string& bytes) {
    m_process.write(bytes.data(), qint64(bytes.size()));
    while (m_process.bytesToWrite() > (1 << 20) && m_process.waitForBytesWritten(m_waitMs)) {
    }
}

std::optional<worker::Frame> WorkerDriver::next() {
    worker::Frame frame;
    for (;;) {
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

std::optional<WorkerAnswer> WorkerDriver::answerTo(const worker::Request& request,
                                                   const QByteArray& picture) {
    send(pictureFrames(worker::encodeRequest(request), picture));
    return answer();
}

std::optional<WorkerAnswer> WorkerDriver::answer() {
    const auto frame = next();
    if (!frame)
        return std::nullopt;
    WorkerAnswer answer;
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
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(m_waitMs) || m_process.exitStatus() != QProcess::NormalExit)
        return -1;
    const QByteArray rest = m_process.readAllStandardOutput();
    m_reader.append(rest.constData(), std::size_t(rest.size()));
    return m_process.exitCode();
}

QString WorkerDriver::errors() {
    return QString::fromLocal8Bit(m_process.readAllStandardError());
}
