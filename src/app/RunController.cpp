/*
 * Makes a ConversionRun for each start, passes on its pass and picture signals, and keeps one
 * WorkerPool across runs. The pool is created the first time a run asks for a converter or
 * startWorkers is called. A converter set with useConverter takes precedence over the pool. m_run
 * is a QPointer, so it becomes null once the run deletes itself.
 */
#include "RunController.h"

#include "ConversionRun.h"
#include "DesignedNames.h"
#include "convert/WorkerPool.h"
#include "platform/Environment.h"
#include "platform/ErrorTrap.h"
#include "settings/StoredChoices.h"

RunController::RunController(Dialogs& dialogs, const Environment& environment, FileListModel& list,
                             RunInput& input, ProgressDisplay& progress, BusyState& busy,
                             std::function<RunOptions()> options, QObject* parent)
    : QObject(parent), m_dialogs(dialogs), m_environment(environment), m_list(list), m_input(input),
      m_progress(progress), m_busy(busy), m_options(std::move(options)) {}

// m_run is null once the run has deleted itself, and deleting null does nothing; m_workers is
// destroyed only after this body.
RunController::~RunController() {
    // A run still going ends with the window, before the workers it uses.
    delete m_run;
}

// m_run may still hold a run that has ended but not yet been deleted; isAlive decides.
bool RunController::isRunning() const {
    return m_run && m_run->isAlive();
}

void RunController::startOrStop() {
    using namespace DesignedNames;
    ErrorTrap trap(m_dialogs, handlerTag(Handler::kStartOrStop));
    // A click while a run is alive stops it instead of starting a second one.
    if (trap.test(statementOf(StartStep::CheckRunning), [&] { return isRunning(); })) {
        stop();
        return;
    }
    ConversionRun* run = nullptr;
    // run stays null unless makeRun returned, and then nothing is stored or started.
    trap.at(statementOf(StartStep::BeginRun), [&] { run = makeRun(); });
    if (!run)
        return;
    // The run reads its choices from the window; the store gets what was typed all the same.
    StoredChoices::storeTypedChoicesNow();
    // Emitted before start, so receivers hold the run before it emits anything.
    emit runStarted(run);
    run->start();
}

ConversionRun* RunController::makeRun() {
    // The run gets converterFor as a callback, so the pool is created only when the run first
    // asks, sized by the options it passes.
    auto* run = new ConversionRun(
        {m_dialogs, m_list, m_input, m_progress, m_busy, m_options,
         [this](const RunOptions& options) -> Converter& { return converterFor(options); }},
        this);
    run->setAutoDelete(true);
    connect(run, &ConversionRun::passStarted, this, &RunController::passStarted);
    connect(run, &ConversionRun::passEnded, this, &RunController::passEnded);
    connect(run, &ConversionRun::pictureStarted, this, &RunController::pictureStarted);
    m_run = run;
    return run;
}

void RunController::stop() {
    if (m_run)
        m_run->cancel();
}

Converter& RunController::converterFor(const RunOptions& options) {
    // A set converter wins; otherwise the pool is made or resized and handed out.
    if (m_converter)
        return *m_converter;
    workersFor(options);
    return *m_workers;
}

WorkerPool& RunController::workersFor(const RunOptions& options) {
    if (!m_workers) {
        // Made once, so the greeted connection is made once too.
        m_workers = std::make_unique<WorkerPool>(m_environment.converterWorker, options.converters);
        connect(m_workers.get(), &WorkerPool::greeted, this, &RunController::libraryVersionKnown);
    }
    // Resized on every call: a later run asking for another number of converters changes the
    // pool's capacity.
    m_workers->setCapacity(options.converters);
    return *m_workers;
}

void RunController::startWorkers() {
    // Uses the window's current choices for the pool's size.
    workersFor(m_options()).startIdleWorkers();
}

QString RunController::libraryVersion() const {
    // Empty until the pool exists.
    return m_workers ? m_workers->libraryVersion() : QString();
}
