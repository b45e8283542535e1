/*
 * Reads a fixed list's entries by 1-based position, and works out how many pictures convert at
 * once from the processor count.
 */
#include "RunVocabulary.h"

#include "platform/RuntimeError.h"

#include <QThread>

#include <algorithm>

QString ListRunInput::entry(int position) const {
    if (position < 1 || position > m_entries.size())
        raiseError(ErrorNumber::InvalidArgument);
    return m_entries.at(position - 1);
}

int convertersAtOnce(bool oneAtATime) {
    return oneAtATime ? 1 : std::max(1, QThread::idealThreadCount());
}

int mostConvertersAtOnce() {
    constexpr int kMost = 16;
    // With 12 cores, 2 * 12 = 24 is clamped to 16; a count of 0 gives 1.
    return std::clamp(2 * QThread::idealThreadCount(), 1, kMost);
}
