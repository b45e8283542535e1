#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class ProgressBar;

// A start failure comes back as the error's number plus this offset (0x80040000 as a signed
// 32-bit value), so it can never be mistaken for an exit status.
constexpr int kStartFailureOffset = -2147221504;
// The window style a process gets when none or a meaningless one is asked for: minimized
// without focus. Styles have no visible effect here; the rule is kept for callers that pass one.
constexpr int kDefaultWindowStyle = 6;

// The poll that drives the waiting text: 50 polls before "Please wait.." shows, a value step
// every 150 polls after that.
constexpr int kPollsBeforeWaitingText = 50;
constexpr int kPollsPerValueStep = 150;

inline bool isStartFailure(int result) {
    return result < 0;
}

// Rounds to the nearest 32-bit integer, halves to the even neighbour; a value outside the
// 32-bit range (or not a number) raises Overflow.
int roundToLong(double value);

// Starts program with arguments (never through a shell) and waits until it ends, letting the
// window's events run meanwhile. The wait ends the moment the process ends; a poll every 100 ms
// drives the bar's waiting text and its slow value advance while a conversion takes long.
//
// windowStyle: nullptr or an empty optional means "omitted"; outside 0..6 it becomes 6, and
//   that is written back through the pointer.
// progressBar: nullptr leaves every control alone.
// caption, startValue, itemCount: the caller's variables, read at each use; nullptr = omitted.
// output: when given, receives what the process wrote (standard error and output together), or
//   the reason it could not be started.
//
// Returns the process's exit status (128 + the signal for a process that crashed), or the start
// error's number + kStartFailureOffset. An error raised while the bar is updated ends the wait
// early and reaches the caller; the process is never killed, it finishes on its own.
int RunAndWait(const QString& program, const QStringList& arguments,
               std::optional<int>* windowStyle = nullptr, ProgressBar* progressBar = nullptr,
               const QString* caption = nullptr, const int* startValue = nullptr,
               const int* itemCount = nullptr, QString* output = nullptr);

// For tests: the poll interval (100 ms normally) and a hook that runs after every poll with the
// poll counter. Passing 0 / nullptr restores the normal behaviour.
void setPollIntervalForTesting(int milliseconds);
void setPollObserverForTesting(std::function<void(int poll)> observer);
