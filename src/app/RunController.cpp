#include "RunController.h"

#include "DesignedNames.h"
#include "RunDisplay.h"
#include "RunReportText.h"
#include "convert/ConversionEngine.h"
#include "convert/WorkerPool.h"
#include "filelist/FileListModel.h"
#include "fs/Attributes.h"
#include "fs/PathHelpers.h"
#include "platform/Dialogs.h"
#include "platform/Environment.h"
#include "platform/ErrorTrap.h"
#include "platform/PathBytes.h"
#include "platform/ProgressDisplay.h"
#include "settings/StoredChoices.h"

namespace {
// The counts go right under the first line, where they are read before any list of failures.
QString withCounts(const QString& text, const RunReport& report) {
    const int lineEnd = int(text.indexOf(QLatin1Char('\r')));
    const QString counts = QLatin1Char('\r') + countsText(report);
    return lineEnd < 0 ? text + counts : text.left(lineEnd) + counts + text.mid(lineEnd);
}
} // namespace

RunController::RunController(Dialogs& dialogs, const Environment& environment, FileListModel& list,
                             RunInput& input, ProgressDisplay& progress, BusyState& busy,
                             std::function<RunOptions()> options, QObject* parent)
    : QObject(parent), m_dialogs(dialogs), m_environment(environment), m_list(list), m_input(input),
      m_progress(progress), m_busy(busy), m_options(std::move(options)) {}

RunController::~RunController() {
    // A run still going ends with the window, before the workers it uses.
    delete m_engine;
}

void RunController::startOrStop() {
    using namespace DesignedNames;
    ErrorTrap trap(m_dialogs, handlerTag(Handler::kStartOrStop));
    if (trap.test(100, [&] { return m_running; })) {
        stop();
        return;
    }
    trap.at(102, [&] { m_running = true; });
    // The run reads its choices from the window; the store gets what was typed all the same.
    StoredChoices::storeTypedChoicesNow();
    emit started();
    m_trap = std::make_unique<ErrorTrap>(m_dialogs, handlerTag(Handler::kStartOrStop));
    m_folderOffered = false;
    startPass();
}

void RunController::stop() {
    if (m_engine)
        m_engine->stop();
}

void RunController::startPass() {
    m_iconFolders.clear();
    const RunOptions options = m_options();
    m_engine = new ConversionEngine(m_input, converterFor(options), options, this);
    // The display takes each signal before the controller passes it on, so that the bar
    // already names a picture when the window tells that it started.
    new RunDisplay(*m_engine, *m_trap, m_progress, m_busy);
    connect(m_engine, &ConversionEngine::pictureStarted, this,
            [this](int position, const QString& source) { emit pictureStarted(position, source); });
    connect(m_engine, &ConversionEngine::pictureFinished, this, &RunController::markEntry);
    connect(m_engine, &ConversionEngine::finished, this, &RunController::endPass);
    emit passStarted();
    m_engine->start();
}

void RunController::endPass(const RunReport& report) {
    emit passEnded();
    m_engine->deleteLater();
    m_engine = nullptr;
    ErrorTrap& trap = *m_trap;
    bool answered = false; // the user declined, or was told why the folder cannot be made
    const QString folder = m_input.saveRule().folder;
    // Only a folder that is not there at all is offered; a file in its place is the user's.
    // Asked once: a folder still missing after it was made gets the plain box.
    if (report.end == RunReport::End::FolderMissing && !m_folderOffered && !folder.isEmpty() &&
        !lookUpPath(folder).exists) {
        m_folderOffered = true;
        if (offerToCreateFolder(folder)) {
            startPass();
            return;
        }
        answered = true;
    }
    if (!answered)
        showOutcome(trap, report);
    trap.at(186, [&] { m_running = false; });
    emit finished();
}

bool RunController::offerToCreateFolder(const QString& folder) {
    Dialogs::Choice question;
    question.text = tr("The folder %1 does not exist. Create it?").arg(displayPath(folder));
    question.title = Dialogs::applicationTitle();
    question.buttons = QStringList{tr("Create"), tr("Cancel")};
    question.cancel = 1;
    if (m_dialogs.choose(question) != 0)
        return false;
    const QString why = makeFolderWithParents(folder);
    if (why.isEmpty())
        return true;
    m_dialogs.messageBox(tr("The folder %1 cannot be created: %2").arg(displayPath(folder), why),
                         Dialogs::applicationTitle(), Dialogs::Buttons::Ok, Dialogs::Icon::Warning);
    return false;
}

Converter& RunController::converterFor(const RunOptions& options) {
    if (m_converter)
        return *m_converter;
    workersFor(options);
    return *m_workers;
}

WorkerPool& RunController::workersFor(const RunOptions& options) {
    if (!m_workers) {
        m_workers = std::make_unique<WorkerPool>(m_environment.converterWorker, options.converters);
        connect(m_workers.get(), &WorkerPool::greeted, this, &RunController::libraryVersionKnown);
    }
    m_workers->setCapacity(options.converters);
    return *m_workers;
}

void RunController::startWorkers() {
    workersFor(m_options()).startIdleWorkers();
}

QString RunController::libraryVersion() const {
    return m_workers ? m_workers->libraryVersion() : QString();
}

void RunController::showOutcome(ErrorTrap& trap, const RunReport& report) {
    switch (report.end) {
    case RunReport::End::NoFiles:
        trap.at(184, [&] { m_dialogs.inform(QStringLiteral("No files added.")); });
        return;
    case RunReport::End::BadSize:
        // Nothing was touched: the list stays as it is, and the box says what to type instead.
        m_dialogs.messageBox(unusableSizeText(report.badSize), Dialogs::applicationTitle(),
                             Dialogs::Buttons::Ok, Dialogs::Icon::Warning);
        return;
    case RunReport::End::FolderMissing:
        trap.at(182, [&] {
            m_dialogs.inform(
                QStringLiteral("Folder does not exist. Please select another folder."));
        });
        return;
    case RunReport::End::Ran:
        break;
    }
    trap.at(180, [&] {
        const bool plain = isPlainlyDone(report);
        const QString text = withCounts(reportText(report), report);
        const QString details = plain ? QString() : reportDetails(report);
        const QString folder = iconFolder();
        if (folder.isEmpty()) {
            if (plain)
                m_dialogs.inform(text);
            else
                m_dialogs.warnWithDetails(text, details);
            return;
        }
        // The icons are all in one place: the next thing the user wants is to see them.
        Dialogs::Choice box;
        box.text = text;
        box.title = Dialogs::applicationTitle();
        box.icon = plain ? Dialogs::Icon::None : Dialogs::Icon::Warning;
        box.buttons = QStringList{tr("OK"), tr("Open Folder")};
        box.cancel = 0;
        box.details = details;
        if (m_dialogs.choose(box) == 1)
            m_dialogs.openFolder(folder);
    });
}

QString RunController::iconFolder() const {
    return m_iconFolders.size() == 1 ? *m_iconFolders.cbegin() : QString();
}

void RunController::markEntry(const PictureResult& result) {
    if (result.converted) {
        QString folder = folderPart(result.icon);
        if (folder.size() > 1)
            folder.chop(1); // the folder itself, not its trailing separator
        m_iconFolders.insert(folder);
    }
    // A busy list neither shrinks nor reorders, but only the picture itself takes its mark.
    if (result.position < 1 || result.position > m_list.count() ||
        m_list.text(result.position) != result.source)
        return;
    m_list.setOutcome(result.position,
                      result.converted ? FileListModel::Outcome::Converted
                                       : FileListModel::Outcome::Failed,
                      result.converted ? result.warning : result.reason);
}
