/*
 * Follows a ConversionEngine's signals and shows them on the busy state and the progress bar.
 * Pictures whose conversion has started are kept in start order, each with its own waiting
 * indicator when one could be made. The bar's value follows the oldest picture in hand, so it
 * never runs ahead of work still waiting. Failures, the engine's and its own, are passed to the
 * ErrorTrap under the StartStep statement numbers. Its parent is the engine, so it is destroyed
 * along with it.
 */
#include "RunDisplay.h"

#include "app/DesignedNames.h"
#include "app/WaitingDisplay.h"
#include "convert/ConversionEngine.h"
#include "filelist/BusyState.h"
#include "fs/PathHelpers.h"
#include "platform/ErrorTrap.h"
#include "platform/PathBytes.h"
#include "platform/ProgressDisplay.h"
#include "platform/Rounding.h"
#include "platform/RuntimeError.h"

#include <QCoreApplication>

#include <algorithm>

using DesignedNames::StartStep;
using DesignedNames::statementOf;

// One started picture that has not been answered yet.
struct RunDisplay::InHand {
    int position = 0;
    std::unique_ptr<WaitingIndicator> indicator; // none when it could not be made
    bool broken = false;                         // an error ended its waiting text early
};

RunDisplay::RunDisplay(ConversionEngine& engine, ErrorTrap& trap, ProgressDisplay& progress,
                       BusyState& busy)
    : QObject(&engine), m_trap(trap), m_progress(progress), m_busy(busy) {
    connect(&engine, &ConversionEngine::runStarted, this, &RunDisplay::runStarted);
    connect(&engine, &ConversionEngine::pictureReached, this, &RunDisplay::reached);
    connect(&engine, &ConversionEngine::pictureStarted, this,
            [this](int position, const QString&, int count) { started(position, count); });
    connect(&engine, &ConversionEngine::waiting, this, &RunDisplay::waiting);
    connect(&engine, &ConversionEngine::pictureAnswered, this, &RunDisplay::answered);
    connect(&engine, &ConversionEngine::finished, this, &RunDisplay::finished);
    // The engine's failure is rethrown inside the trap, so it is reported under that step's
    // statement number.
    connect(&engine, &ConversionEngine::stepFailed, this,
            [this](RunStep step, const std::exception_ptr& error) {
                m_trap.at(statementOf(step), [&] { std::rethrow_exception(error); });
            });
}

RunDisplay::~RunDisplay() = default;

void RunDisplay::runStarted() {
    // Lets finished tell a run that began from one that ended before it began.
    m_ran = true;
    m_trap.at(statementOf(StartStep::MarkBusy), [&] { m_busy.setBusy(true); });
}

void RunDisplay::reached(int position, const QString& source, int count) {
    m_trap.at(statementOf(StartStep::MarkBusyForPicture), [&] { m_busy.setBusy(true); });
    m_trap.at(statementOf(StartStep::MoveBar),
              [&] { m_progress.setValue(valueFor(position, count)); });
    m_trap.at(statementOf(StartStep::NamePicture), [&] {
        // Kept so the name can be put back later, after a waiting text has covered it.
        m_latestCaption = QCoreApplication::translate("ConversionEngine", "Processing: ") +
                          displayPath(fileNamePart(source));
        m_progress.setText(m_latestCaption);
    });
}

void RunDisplay::started(int position, int count) {
    // Held by unique_ptr, so the inHand reference stays valid after push_back, even if the vector
    // moves its elements.
    auto picture = std::make_unique<InHand>();
    picture->position = position;
    InHand& inHand = *picture;
    // Added before the indicator is made, so answered still finds the picture when making the
    // indicator fails and indicator stays null.
    m_inHand.push_back(std::move(picture));
    m_trap.at(statementOf(StartStep::WaitForPicture), [&] {
        // The bar names the picture that starts, even where the wait of an older one showed.
        m_progress.setText(m_latestCaption);
        inHand.indicator = std::make_unique<WaitingIndicator>(
            m_progress,
            WaitingIndicator::Wait{m_latestCaption, roundToLong(m_progress.realValue()), count});
    });
}

void RunDisplay::waiting(int position, int ticks) {
    if (m_reporting)
        return;
    // Only the picture at that position is polled; the waits of the others are left alone.
    const auto it = std::find_if(m_inHand.begin(), m_inHand.end(),
                                 [position](const auto& p) { return p->position == position; });
    // Ignored for a position that is not in hand, a picture with no indicator, or one whose
    // waiting text already broke.
    if (it == m_inHand.end() || !(*it)->indicator || (*it)->broken)
        return;
    InHand& picture = **it;
    try {
        picture.indicator->pollTo(ticks);
    } catch (...) {
        // The waiting text of that picture ends here; its conversion goes on. The box waits
        // for the user, and no other wait shows meanwhile.
        picture.broken = true;
        const std::exception_ptr error = std::current_exception();
        // While the error is being reported, other calls here return at once through m_reporting.
        m_reporting = true;
        m_trap.at(statementOf(StartStep::WaitForPicture), [&] { std::rethrow_exception(error); });
        m_reporting = false;
    }
}

void RunDisplay::answered(int position, int count) {
    const auto it = std::find_if(m_inHand.begin(), m_inHand.end(),
                                 [position](const auto& p) { return p->position == position; });
    if (it == m_inHand.end())
        return;
    // The caption is put back only when the answered picture was the oldest and its waiting text
    // was on the bar.
    const bool wasShowingWait =
        it == m_inHand.begin() && (*it)->indicator && (*it)->indicator->isShowingWaitingText();
    m_inHand.erase(it);
    try {
        if (wasShowingWait)
            m_progress.setText(m_latestCaption);
        // The bar moves to the new oldest picture: with 3 and 4 in hand of 10, answering 3 gives
        // 40.
        if (!m_inHand.empty())
            m_progress.setValue(valueFor(m_inHand.front()->position, count));
    } catch (const std::exception&) {
        // The bar follows again with the next picture's statements, which report errors.
    }
}

void RunDisplay::finished() {
    // Emptied in every case, even for a run that never began.
    m_inHand.clear();
    if (!m_ran)
        return; // ended before it began: the busy state and the bar stay as they were
    m_trap.at(statementOf(StartStep::PutBusyBack), [&] { m_busy.setBusy(false); });
    m_trap.at(statementOf(StartStep::EmptyBar), [&] { m_progress.setValue(0); });
    m_trap.at(statementOf(StartStep::IdleBarText), [&] { m_progress.setText(kIdleProgressText); });
}

double RunDisplay::valueFor(int position, int count) const {
    const int shown = m_inHand.empty() ? position : m_inHand.front()->position;
    // A count of zero is raised as DivisionByZero through raiseError instead of dividing.
    if (count == 0)
        raiseError(ErrorNumber::DivisionByZero);
    // The oldest picture in hand wins over the given position: with 3 in hand of 8, the value is
    // 37.5.
    return double(shown) / count * 100;
}
