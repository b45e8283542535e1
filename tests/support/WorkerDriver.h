#pragma once

#include "convert/WorkerMessages.h"

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <functional>
#include <optional>
#include <string>

// The build's converter worker: BRINDLEWICK_WORKER, else beside BRINDLEWICK_PROGRAM.
QString workerProgram();

// What a worker answered about one picture, as the tests compare it.
struct WorkerAnswer {
    bool converted = false;
    QByteArray icon;
    QString warning;
    int reason = 0; // a worker::Reason, as its number
    QString words;
};

// One worker process, driven as the program drives it: frames, and pictures as open files, on
// its standard input (a Unix socket), frames back on its standard output. Every wait is bounded by
// waitMs, a bound on a hang and never a measure of speed. The worker is killed with the driver if
// it is still running.
class WorkerDriver {
public:
    explicit WorkerDriver(
        int waitMs,
        const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
        std::function<void()> inChild = {});
    ~WorkerDriver();
    WorkerDriver(const WorkerDriver&) = delete;
    WorkerDriver& operator=(const WorkerDriver&) = delete;

    // The worker's first words: Hello, with the library's version; "" when it said otherwise.
    QString hello();
    // Writes the bytes, waiting while the socket holds much of them.
    void send(const std::string& bytes);
    // Sends the frames with the open file `file` along (the worker gets its own descriptor).
    void sendWithFile(const std::string& frames, int file);
    // The next whole frame; nothing when the worker ends, breaks the frames or says nothing for
    // too long.
    std::optional<worker::Frame> next();
    // Sends one picture as the program does: the Request frame given (which may be one the
    // worker cannot read), then a File frame with the picture in a file of its own.
    void sendPicture(const std::string& requestFrame, const QByteArray& picture);
    // Sends one picture with its request, and reads its answer.
    std::optional<WorkerAnswer> answerTo(const worker::Request& request, const QByteArray& picture);
    // The next frame as an Icon or a Failure; nothing when it is neither.
    std::optional<WorkerAnswer> answer();
    // Ends its input and waits for it to end: its exit status, or -1 when it crashed or hung.
    // What it wrote before it ended can still be read with next().
    int finish();

    qint64 pid() const { return m_process.processId(); }
    QString errors();

private:
    int m_waitMs;
    int m_input = -1; // our end of the worker's standard input
    QProcess m_process;
    worker::FrameReader m_reader;
};
