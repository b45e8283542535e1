#pragma once

#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

class BusyState;
class ConversionEngine;
class Converter;
class Dialogs;
struct Environment;
class ErrorTrap;
class FileListModel;
class ProgressDisplay;
class RunInput;
class WorkerPool;
struct PictureResult;
struct RunOptions;
struct RunReport;

// The window's conversion runs: hands the engine what the window's controls and the settings
// say, shows the run on the bar and the busy state while it goes, marks each entry with its
// outcome, and shows how the run ended: the final box, or the offer to create a missing output
// folder and a new pass once it is there.
class RunController : public QObject {
    Q_OBJECT
public:
    // options gives what a pass started now is given; input is read afresh for each picture.
    RunController(Dialogs& dialogs, const Environment& environment, FileListModel& list,
                  RunInput& input, ProgressDisplay& progress, BusyState& busy,
                  std::function<RunOptions()> options, QObject* parent = nullptr);
    ~RunController() override;

    bool isRunning() const { return m_running; }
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
    // A run has begun / ended (also when it ended at once: no files, no folder).
    void started();
    void finished();
    // A pass of the engine over the list begins / has ended: the start button reads "Stop"
    // meanwhile. A run is one pass, or two when the missing folder was created.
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
    void startPass();
    void endPass(const RunReport& report);
    // The output folder is missing: offers to create it. True when it was created, so the run
    // can begin again.
    bool offerToCreateFolder(const QString& folder);
    void showOutcome(ErrorTrap& trap, const RunReport& report);
    void markEntry(const PictureResult& result);
    // The one folder every icon of the run went to, or "" when they went to several.
    QString iconFolder() const;

    Dialogs& m_dialogs;
    const Environment& m_environment;
    FileListModel& m_list;
    RunInput& m_input;
    ProgressDisplay& m_progress;
    BusyState& m_busy;
    std::function<RunOptions()> m_options;
    bool m_running = false;
    ConversionEngine* m_engine = nullptr; // the running pass, while there is one
    std::unique_ptr<ErrorTrap> m_trap;    // the start button's, for the statements of its run
    bool m_folderOffered = false;         // the run's missing folder was offered once
    std::unique_ptr<WorkerPool> m_workers;
    Converter* m_converter = nullptr;
    QSet<QString> m_iconFolders; // where the running (or last) run put its icons
};
