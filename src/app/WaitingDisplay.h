#pragma once

#include <QString>

#include <optional>
#include <utility>

class ProgressDisplay;

// The poll that drives the waiting text: 50 polls before "Please wait.." shows, a value step
// every 150 polls after that.
constexpr int kPollsBeforeWaitingText = 50;
constexpr int kPollsPerValueStep = 150;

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
    WaitingIndicator(ProgressDisplay& display, Wait wait)
        : m_display(display), m_wait(std::move(wait)) {}

    // One poll; may raise (an item count of 0, an overflow) from the 50th poll on.
    void poll();
    // The polls were counted elsewhere (several conversions at once count their polls each,
    // but only one shows on the bar): shows the wait as this poll would have.
    void pollTo(int polls);
    bool isShowingWaitingText() const { return m_polls >= kPollsBeforeWaitingText; }

private:
    ProgressDisplay& m_display;
    Wait m_wait;
    int m_polls = 0;
};
