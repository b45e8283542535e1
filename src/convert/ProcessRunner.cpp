/*
 * Runs a child program to its end while the caller's event loop keeps turning, and reports its
 * status, output and error text. ChildProcess owns the QProcess, writes any input once the exec
 * has succeeded, and fills its outcome before it emits finished. RunAndWait starts the child, then
 * spins a local QEventLoop that a timer wakes to advance a WaitingIndicator and call the request's
 * afterPoll. The loop ends when the child finishes, when a poll throws, or when the application
 * quits.
 */
#include "ProcessRunner.h"

#include "platform/ProgressDisplay.h"
#include "platform/RuntimeError.h"
#include "platform/Rounding.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <cmath>
#include <exception>
#include <limits>

namespace {
// The number of steps in which the bar crosses its share.
constexpr int kValueSteps = 10;

// The classic error numbers for a program that could not be started.
int startErrorNumber(const QString& program) {
    // A bare name is looked up on PATH, while a name with a slash is taken as given. A name that
    // is not found gives FileNotFound, a folder or a file that is not executable gives
    // PermissionDenied, and anything else gives InvalidArgument.
    const QString resolved =
        program.contains(QLatin1Char('/')) ? program : QStandardPaths::findExecutable(program);
    const QFileInfo info(resolved);
    if (resolved.isEmpty() || !info.exists())
        return ErrorNumber::FileNotFound;
    if (info.isDir() || !info.isExecutable())
        return ErrorNumber::PermissionDenied;
    return ErrorNumber::InvalidArgument;
}

QString waitingText(const QString& caption, int waited) {
    return caption + (caption.isEmpty() ? QString() : QStringLiteral(", ")) +
           QCoreApplication::translate("ProcessRunner", "Please wait.. ") + QString::number(waited);
}

// The bar creeps forward one step every 150 polls from the start value and stops at the limit,
// which keeps it within the current file's share of the bar (or below 100 without an item
// count).
double advancedValue(int waited, int startValue, std::optional<int> itemCount) {
    int step = 0;
    int limit = 0;
    if (itemCount) {
        if (*itemCount == 0)
            raiseError(ErrorNumber::DivisionByZero);
        // With 4 items and a start of 25: the share is 25, the step is roundToLong(2.5) = 2 (half
        // to even), and the limit is 25 + 25 - 2 = 48.
        const double share = 100.0 / *itemCount;
        step = roundToLong(share / kValueSteps);
        limit = roundToLong(share + startValue - step);
    } else {
        // Without a count and a start of 30: the step is 7 and the limit is 93.
        step = roundToLong((100.0 - startValue) / kValueSteps);
        limit = roundToLong(100.0 - step);
    }
    const double x = double(waited) / kPollsPerValueStep * step + startValue;
    return x >= limit ? double(limit) : x;
}

int exitStatusOf(const QProcess& process) {
    if (process.exitStatus() == QProcess::CrashExit)
        return 128 + process.exitCode(); // the signal that ended it, as a shell reports it
    return process.exitCode();
}
} // namespace

int roundToLong(double value) {
    // Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. NaN, infinities and values
    // outside int raise Overflow rather than reaching the cast.
    const double rounded = roundHalfToEven(value);
    if (!std::isfinite(rounded) || rounded < std::numeric_limits<int>::min() ||
        rounded > std::numeric_limits<int>::max())
        raiseError(ErrorNumber::Overflow);
    return static_cast<int>(rounded);
}

int normalisedWindowStyle(std::optional<int> style) {
    // A missing, negative or too large style falls back to kDefaultWindowStyle.
    if (!style || *style < 0 || *style > kDefaultWindowStyle)
        return kDefaultWindowStyle;
    return *style;
}

ChildProcess::ChildProcess(const QString& program, const QStringList& arguments,
                           const QByteArray& input, QObject* parent)
    : QObject(parent), m_process(std::make_unique<QProcess>()), m_program(program),
      m_input(input) {
    m_process->setProgram(program);
    m_process->setArguments(arguments);
    // Without input the child reads the null device and meets end of input at once.
    if (input.isEmpty())
        m_process->setStandardInputFile(QProcess::nullDevice());
    // collect() runs before finished is emitted, so outcome() is already filled when a listener
    // hears of the end.
    connect(m_process.get(), &QProcess::finished, this, [this] {
        collect();
        emit finished();
    });
}

ChildProcess::~ChildProcess() {
    if (!m_process || m_process->state() == QProcess::NotRunning)
        return;
    // Deleting a running QProcess would kill its child: it goes once the child has ended.
    QProcess* running = m_process.release();
    // Disconnected from this object so that the finished handler, which calls collect(), never
    // reaches a destroyed ChildProcess.
    running->disconnect(this);
    QObject::connect(running, &QProcess::finished, running, &QObject::deleteLater);
}

void ChildProcess::setEnvironment(const QProcessEnvironment& environment) {
    m_process->setProcessEnvironment(environment);
}

bool ChildProcess::start() {
    m_process->start(m_input.isEmpty() ? QIODevice::ReadOnly : QIODevice::ReadWrite);
    // Only the exec is waited for here, a matter of milliseconds, never the process's work.
    if (!m_process->waitForStarted(-1)) {
        // A start failure reports startErrorNumber plus kStartFailureOffset as its status.
        m_outcome.status = startErrorNumber(m_program) + kStartFailureOffset;
        m_outcome.errors = m_process->errorString();
        return false;
    }
    if (!m_input.isEmpty()) {
        // Closing the write channel gives the child end of input after the bytes.
        m_process->write(m_input);
        m_process->closeWriteChannel();
        m_input.clear();
    }
    return true;
}

bool ChildProcess::isRunning() const { return m_process->state() != QProcess::NotRunning; }

void ChildProcess::collect() {
    m_outcome.status = exitStatusOf(*m_process);
    m_outcome.output = m_process->readAllStandardOutput();
    m_outcome.errors = QString::fromLocal8Bit(m_process->readAllStandardError());
}

void WaitingIndicator::poll(bool show) {
    ++m_polls;
    // Polls are counted even when nothing is shown. The text appears only after
    // kPollsBeforeWaitingText polls, so a quick child never shows it.
    if (!show || m_polls < kPollsBeforeWaitingText)
        return;
    const int waited = m_polls - kPollsBeforeWaitingText;
    m_display.setText(waitingText(m_wait.caption, waited));
    // The bar moves on every kPollsPerValueStep-th poll after that, and only when a start value
    // was given.
    if (m_wait.startValue && waited % kPollsPerValueStep == 0)
        m_display.setValue(advancedValue(waited, *m_wait.startValue, m_wait.itemCount));
}

void WaitingIndicator::finish() {
    m_display.setText(m_wait.caption.isEmpty() ? kIdleProgressText : m_wait.caption);
}

RunResult RunAndWait(const RunRequest& request) {
    RunResult result;
    result.windowStyle = normalisedWindowStyle(request.windowStyle);

    ChildProcess child(request.program, request.arguments, request.input);
    if (!child.start()) {
        // Copies only the outcome part, keeping the window style set above.
        static_cast<ProcessOutcome&>(result) = child.outcome();
        return result;
    }

    std::optional<WaitingIndicator> indicator;
    if (request.progress)
        indicator.emplace(*request.progress, request.wait);
    // It stays 0 without an indicator, so afterPoll is then always told 0.
    int polls = 0;
    std::exception_ptr failure;
    {
        QEventLoop loop;
        QTimer poll;
        poll.setInterval(request.pollIntervalMs);
        QObject::connect(&child, &ChildProcess::finished, &loop, &QEventLoop::quit);
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            // Nothing may be thrown through the event loop: the error is carried out of it.
            try {
                if (indicator) {
                    indicator->poll();
                    polls = indicator->polls();
                }
                if (request.afterPoll)
                    request.afterPoll(polls);
            } catch (...) {
                failure = std::current_exception();
                loop.quit();
            }
        });
        poll.start();
        // exec is entered again until the child has ended or a poll has failed.
        while (child.isRunning() && !failure) {
            if (loop.exec() < 0)
                break; // the application is quitting; the child runs on by itself
        }
    }
    if (failure)
        std::rethrow_exception(failure);
    // The application ended the loop while the child ran: the status is kStillActive, with no
    // outcome and no finishing text.
    if (child.isRunning()) {
        result.status = kStillActive;
        return result;
    }
    static_cast<ProcessOutcome&>(result) = child.outcome();
    if (indicator)
        indicator->finish();
    return result;
}
