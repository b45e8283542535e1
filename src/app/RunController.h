#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class BusyState;
class ConversionRun;
class Converter;
class Dialogs;
struct Environment;
class FileListModel;
class Job;
class ProgressDisplay;
class RunInput;
class WorkerPool;
struct RunOptions;

// The window's conversion runs: "Start Converting" starts a run (a ConversionRun job, handed
// what the window's controls and the settings say) or stops the one going, and the workers the
// runs convert with are kept from the first run while the window is open.
class RunController : public QObject {
    Q_OBJECT
public:
    // options gives what a pass started now is given; input is read afresh for each picture.
    RunController(Dialogs& dialogs, const Environment& environment, FileListModel& list,
                  RunInput& input, ProgressDisplay& progress, BusyState& busy,
                  std::function<RunOptions()> options, QObject* parent = nullptr);
    ~RunController() override;

    bool isRunning() const;
    // "Start Converting": starts a run, or stops the one going.
    void startOrStop();
    // The running conversion starts no more pictures; a second stop abandons those in hand.
    void stop();

    // The converter the runs use instead of the program's own workers (a fake one, in tests);
    // none puts the workers back.
    void useConverter(Converter* converter) { m_converter = converter; }
    // The ImageMagick version the workers greeted the window with; "" before they started.
    QString libraryVersion() const;
    // Starts the workers the runs will use, if they are not running yet, without waiting for
    // them: libraryVersionKnown() follows once one has greeted.
    void startWorkers();

signals:
    // A run has begun, as a job that is alive until the run has ended (also when it ends at
    // once: no files, no folder).
    void runStarted(Job* run);
    // A pass of the engine over the list begins / has ended (see ConversionRun).
    void passStarted();
    void passEnded();
    // A converter was started for the entry at position (1-based).
    void pictureStarted(int position, const QString& source);
    // The first worker greeted the window, naming the ImageMagick version it converts with.
    void libraryVersionKnown(const QString& version);

private:
    // The workers, started with the first run and kept while the window is open.
    Converter& converterFor(const RunOptions& options);
    WorkerPool& workersFor(const RunOptions& options);
    ConversionRun* makeRun();

    Dialogs& m_dialogs;
    const Environment& m_environment;
    FileListModel& m_list;
    RunInput& m_input;
    ProgressDisplay& m_progress;
    BusyState& m_busy;
    std::function<RunOptions()> m_options;
    QPointer<ConversionRun> m_run; // the run going, or the last one
    std::unique_ptr<WorkerPool> m_workers;
    Converter* m_converter = nullptr;
};
