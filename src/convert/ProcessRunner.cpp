#include "ProcessRunner.h"

#include "platform/ProgressBar.h"
#include "platform/RuntimeError.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <cmath>
#include <csignal>
#include <exception>
#include <limits>

namespace {
constexpr int kNormalPollInterval = 100;
// What the wait reports for a process that is still running when the wait has to stop.
constexpr int kStillActive = 259;
constexpr int kValueSteps = 10;
const QString kIdleText = QStringLiteral("Progress Bar");

int& pollInterval() {
    static int interval = kNormalPollInterval;
    return interval;
}

std::function<void(int)>& pollObserver() {
    static std::function<void(int)> observer;
    return observer;
}

void normaliseWindowStyle(std::optional<int>* windowStyle) {
    if (!windowStyle)
        return;
    std::optional<int>& style = *windowStyle;
    if (!style || *style < 0 || *style > kDefaultWindowStyle)
        style = kDefaultWindowStyle;
}

// The classic error numbers for a program that could not be started.
int startErrorNumber(const QString& program) {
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
           QStringLiteral("Please wait.. ") + QString::number(waited);
}

// The bar creeps forward one step every 150 polls from the start value and stops at the limit,
// which keeps it within the current file's share of the bar (or below 100 without an item
// count).
double advancedValue(int waited, int startValue, const int* itemCount) {
    int step = 0;
    int limit = 0;
    if (itemCount) {
        if (*itemCount == 0)
            raiseError(ErrorNumber::DivisionByZero);
        const double share = 100.0 / *itemCount;
        step = roundToLong(share / kValueSteps);
        limit = roundToLong(share + startValue - step);
    } else {
        step = roundToLong((100.0 - startValue) / kValueSteps);
        limit = roundToLong(100.0 - step);
    }
    const double x = double(waited) / kPollsPerValueStep * step + startValue;
    return x >= limit ? double(limit) : x;
}

void showWaiting(ProgressBar& bar, int polls, const QString* caption, const int* startValue,
                 const int* itemCount) {
    if (polls < kPollsBeforeWaitingText)
        return;
    const int waited = polls - kPollsBeforeWaitingText;
    bar.setText(waitingText(caption ? *caption : QString(), waited));
    if (startValue && waited % kPollsPerValueStep == 0)
        bar.setValue(advancedValue(waited, *startValue, itemCount));
}

QProcess* newProcess(const QString& program, const QStringList& arguments, bool keepOutput) {
    auto* process = new QProcess;
    process->setProgram(program);
    process->setArguments(arguments);
    process->setStandardInputFile(QProcess::nullDevice());
    if (keepOutput) {
        process->setProcessChannelMode(QProcess::MergedChannels);
        // Should the program end while the child still runs, a late warning must not kill the
        // child through a broken pipe: it is left to finish its file.
        process->setChildProcessModifier([] { std::signal(SIGPIPE, SIG_IGN); });
    } else {
        process->setStandardOutputFile(QProcess::nullDevice());
        process->setStandardErrorFile(QProcess::nullDevice());
    }
    return process;
}

// Deleting a QProcess whose child still runs would kill the child. A child that is still
// running when the wait stops early keeps its QProcess until it ends by itself.
void release(QProcess* process) {
    if (process->state() == QProcess::NotRunning) {
        delete process;
        return;
    }
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
}

int exitStatusOf(const QProcess& process) {
    if (process.exitStatus() == QProcess::CrashExit)
        return 128 + process.exitCode(); // the signal that ended it, as a shell reports it
    return process.exitCode();
}
} // namespace

int roundToLong(double value) {
    const double rounded = std::nearbyint(value); // the default mode rounds halves to even
    if (!std::isfinite(rounded) || rounded < std::numeric_limits<int>::min() ||
        rounded > std::numeric_limits<int>::max())
        raiseError(ErrorNumber::Overflow);
    return static_cast<int>(rounded);
}

int RunAndWait(const QString& program, const QStringList& arguments,
               std::optional<int>* windowStyle, ProgressBar* progressBar, const QString* caption,
               const int* startValue, const int* itemCount, QString* output) {
    normaliseWindowStyle(windowStyle);

    QProcess* process = newProcess(program, arguments, output != nullptr);
    process->start(QIODevice::ReadOnly);
    // Only the exec is waited for here, a matter of milliseconds, never the process's work.
    if (!process->waitForStarted(-1)) {
        if (output)
            *output = process->errorString();
        delete process;
        return startErrorNumber(program) + kStartFailureOffset;
    }

    int polls = 0;
    std::exception_ptr failure;
    {
        QEventLoop loop;
        QTimer poll;
        poll.setInterval(pollInterval());
        QObject::connect(process, &QProcess::finished, &loop, &QEventLoop::quit);
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            // Nothing may be thrown through the event loop: the error is carried out of it.
            try {
                if (progressBar) {
                    ++polls;
                    showWaiting(*progressBar, polls, caption, startValue, itemCount);
                }
                if (pollObserver())
                    pollObserver()(polls);
            } catch (...) {
                failure = std::current_exception();
                loop.quit();
            }
        });
        poll.start();
        while (process->state() != QProcess::NotRunning && !failure) {
            if (loop.exec() < 0)
                break; // the application is quitting; the child runs on by itself
        }
    }

    if (failure || process->state() != QProcess::NotRunning) {
        release(process);
        if (failure)
            std::rethrow_exception(failure);
        return kStillActive;
    }

    if (output)
        *output = QString::fromLocal8Bit(process->readAll());
    const int status = exitStatusOf(*process);
    release(process);
    if (progressBar)
        progressBar->setText(caption && !caption->isEmpty() ? *caption : kIdleText);
    return status;
}

void setPollIntervalForTesting(int milliseconds) {
    pollInterval() = milliseconds > 0 ? milliseconds : kNormalPollInterval;
}

void setPollObserverForTesting(std::function<void(int poll)> observer) {
    pollObserver() = std::move(observer);
}
