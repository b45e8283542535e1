#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <vector>

class ConversionEngine;
class ErrorTrap;
class BusyState;
class ProgressDisplay;
class WaitingIndicator;

// Shows a run of the engine as the window's handler did: the pointer busy while it runs, the
// bar's value and "Processing:" text as each picture is reached, the waiting text of a picture
// that takes long, and the idle bar at the end. Errors, the engine's and its own, are told
// through the handler's trap under the handler's statement numbers. It lives as long as the
// engine it follows.
class RunDisplay : public QObject {
    Q_OBJECT
public:
    RunDisplay(ConversionEngine& engine, ErrorTrap& trap, ProgressDisplay& progress,
               BusyState& busy);
    ~RunDisplay() override;

private:
    struct InHand;

    void runStarted();
    void reached(int position, const QString& source, int count);
    void started(int position, int count);
    void waiting(int position, int ticks);
    void answered(int position, int count);
    void finished();
    // With several pictures in hand the bar stands at the oldest one.
    double valueFor(int position, int count) const;

    ErrorTrap& m_trap;
    ProgressDisplay& m_progress;
    BusyState& m_busy;
    QString m_latestCaption;
    std::vector<std::unique_ptr<InHand>> m_inHand; // in the order they started
    bool m_ran = false;
    bool m_reporting = false; // an error box of the waiting display is up
};
