#pragma once

#include <QByteArray>
#include <QObject>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class ProgressDisplay;
class QProcess;

// A start failure comes back as the error's number plus this offset (0x80040000 as a signed
// 32-bit value), so it can never be mistaken for an exit status.
constexpr int kStartFailureOffset = -2147221504;
// The window style a process gets when none or a meaningless one is asked for: minimized
// without focus. Styles have no visible effect here; the rule is kept for callers that pass one.
constexpr int kDefaultWindowStyle = 6;
// What a wait reports for a process that is still running when the wait has to stop.
constexpr int kStillActive = 259;

// The poll that drives the waiting text: 50 polls before "Please wait.." shows, a value step
// every 150 polls after that.
constexpr int kPollsBeforeWaitingText = 50;
constexpr int kPollsPerValueStep = 150;
constexpr int kNormalPollInterval = 100;

inline bool isStartFailure(int status) { return status < 0; }

// Rounds to the nearest 32-bit integer, halves to the even neighbour; a value outside the
// 32-bit range (or not a number) raises Overflow.
int roundToLong(double value);

// Outside 0..6, or none, becomes 6.
int normalisedWindowStyle(std::optional<int> style);

// What a finished child left.
struct ProcessOutcome {
    // The exit status (128 + the signal for a child that crashed), or the start error's number
    // + kStartFailureOffset.
    int status = 0;
    QByteArray output; // its standard output
    QString errors;    // its standard error, or why it could not be started
};

// One child process: a program and its arguments (never a shell), optional bytes on its
// standard input, standard output and error kept apart. A child is never killed: should this
// object go while the child still runs, the child is left to finish on its own.
class ChildProcess : public QObject {
    Q_OBJECT
public:
    ChildProcess(const QString& program, const QStringList& arguments,
                 const QByteArray& input = {}, QObject* parent = nullptr);
    ~ChildProcess() override;

    void setEnvironment(const QProcessEnvironment& environment);
    // False when it could not be started; outcome() then says why.
    bool start();
    bool isRunning() const;
    const ProcessOutcome& outcome() const { return m_outcome; }

signals:
    void finished();

private:
    void collect();

    std::unique_ptr<QProcess> m_process;
    QString m_program;
    QByteArray m_input;
    ProcessOutcome m_outcome;
};

// The waiting text and the slow advance of the bar while one conversion takes long: from the
// 50th poll on the bar reads caption, ", ", "Please wait.. " and a count, and every 150 polls
// the value creeps one step towards the end of the current file's share.
class WaitingIndicator {
public:
    struct Wait {
        QString caption;               // the text the bar shows for the file
        std::optional<int> startValue; // without it the value never moves
        std::optional<int> itemCount;  // without it the advance spreads up to 100
    };
    WaitingIndicator(ProgressDisplay& display, Wait wait) : m_display(display), m_wait(wait) {}

    // One poll; may raise (an item count of 0, an overflow) from the 50th poll on. Several
    // conversions at once count their polls each, but only one shows on the bar.
    void poll(bool show = true);
    int polls() const { return m_polls; }
    bool isShowingWaitingText() const { return m_polls >= kPollsBeforeWaitingText; }
    // The caption again, or "Progress Bar" when there is none.
    void finish();

private:
    ProgressDisplay& m_display;
    Wait m_wait;
    int m_polls = 0;
};

struct RunRequest {
    QString program;
    QStringList arguments;
    QByteArray input;              // handed to the child's standard input
    std::optional<int> windowStyle; // see normalisedWindowStyle
    ProgressDisplay* progress = nullptr; // none: only wait, touch no control
    WaitingIndicator::Wait wait;
    int pollIntervalMs = kNormalPollInterval;
    std::function<void(int poll)> afterPoll; // runs after every poll
};

struct RunResult : ProcessOutcome {
    int windowStyle = kDefaultWindowStyle; // the style the child was given
};

// Starts the program and waits until it ends, letting the window's events run meanwhile. The
// wait ends the moment the process ends; a poll drives the waiting text. A start failure
// returns at once. An error raised while the bar is updated ends the wait early and reaches
// the caller; the process is never killed.
RunResult RunAndWait(const RunRequest& request);
