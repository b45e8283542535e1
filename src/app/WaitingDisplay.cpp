#include "WaitingDisplay.h"

#include "platform/ProgressDisplay.h"
#include "platform/Rounding.h"
#include "platform/RuntimeError.h"

#include <QCoreApplication>

#include <cmath>
#include <limits>

namespace {
// The words said here, under one name for translation.
class WaitingDisplay {
    Q_DECLARE_TR_FUNCTIONS(WaitingDisplay)
};
} // namespace

namespace {
constexpr int kValueSteps = 10;

QString waitingText(const QString& caption, int waited) {
    return caption + (caption.isEmpty() ? QString() : QStringLiteral(", ")) +
           WaitingDisplay::tr("Please wait.. ") + QString::number(waited);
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
} // namespace

void WaitingIndicator::poll() {
    ++m_polls;
    if (m_polls < kPollsBeforeWaitingText)
        return;
    const int waited = m_polls - kPollsBeforeWaitingText;
    m_display.setText(waitingText(m_wait.caption, waited));
    if (m_wait.startValue && waited % kPollsPerValueStep == 0)
        m_display.setValue(advancedValue(waited, *m_wait.startValue, m_wait.itemCount));
}

void WaitingIndicator::pollTo(int polls) {
    m_polls = polls - 1;
    poll();
}
