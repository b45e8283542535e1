/*
 * Converts from the command line without the window. exec may first load a notification, then runs
 * convertAll. convertAll checks the size and destination (refusal), settles the options, starts
 * the workers, gathers pictures from named files and walked folders, and makes the output folder
 * when asked. Then convert drives a ConversionEngine inside the event loop and prints each result.
 * Every failure goes through refuse, which also tells the notification.
 */
#include "HeadlessRun.h"
#include "ConsoleOutput.h"
#include "DesignedNames.h"
#include "NotifyModule.h"
#include "RunDisplay.h"
#include "RunReportText.h"
#include "StoredRunOptions.h"

#include "convert/WorkerPool.h"
#include "filelist/SearchProgressText.h"
#include "fs/FolderWalk.h"
#include "fs/PathHelpers.h"
#include "platform/EndingCleanup.h"
#include "platform/ErrorTrap.h"
#include "platform/PathBytes.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

QString missingFolderText(const QString& folder) {
    return QCoreApplication::translate("CommandLine",
                                       "the output folder \"%1\" does not exist; nothing was "
                                       "converted (--create-output makes it).")
        .arg(displayPath(folder));
}

// Where the icons go: as the command line says when it says, else as the window stored.
SaveRule saveRuleOf(const CommandLine& line, const Environment& environment) {
    // When either --output or --beside is given, the stored rule is ignored as a whole, not
    // merged.
    if (line.output || line.beside)
        return SaveRule::fromOptions(line.output.has_value(), line.beside,
                                     line.output.value_or(QString()));
    return storedSaveRule(environment);
}

// The walk's patterns for the extensions --ext gives ("*" alone: every file with a dot).
QStringList extensionPatterns(const QStringList& extensions) {
    QStringList patterns;
    for (const QString& extension : extensions)
        patterns << QStringLiteral("*.") + extension;
    return patterns;
}

} // namespace

// The prestarted worker is held by reference, so it can be taken over and emptied later.
HeadlessRun::HeadlessRun(CommandLine commandLine, SpawnedWorker& prestarted)
    : m_commandLine(std::move(commandLine)), m_prestarted(prestarted),
      m_environment(Environment::real()) {}

HeadlessRun::~HeadlessRun() = default;

int HeadlessRun::exec() {
    if (m_commandLine.notify) {
        QString why;
        m_notification = loadRunNotification(why);
        if (!m_notification)
            tellOnStandardError(
                QCoreApplication::translate("CommandLine", "no notifications can be shown: %1")
                    .arg(why));
    }
    const int status = convertAll();
    // The event loop runs again only to let a notification that is still showing finish. Its end
    // quits the loop, and the status from convertAll is kept.
    if (m_notification && !m_notification->isFinished()) {
        m_notification->whenFinished([] { QCoreApplication::quit(); });
        QCoreApplication::exec();
    }
    return status;
}

int HeadlessRun::refuse(int status, const QString& why) {
    if (m_notification)
        m_notification->runRefused(why);
    // Status 2 means the command line must say more: the text goes to usageError, whose result is
    // returned. Any other status is written to standard error and returned as it is.
    if (status == 2)
        return usageError(why);
    tellOnStandardError(why);
    return status;
}

int HeadlessRun::convertAll() {
    if (const std::optional<int> refused = refusal())
        return *refused;
    RunOptions options = runOptions();
    // runOptions has already capped --jobs, so this only warns. For example, --jobs 64 with a
    // limit of 8 warns and converts 8 at once.
    if (m_commandLine.jobs && *m_commandLine.jobs > options.converters)
        tellOnStandardError(QCoreApplication::translate("CommandLine",
                                                        "--jobs %1 is more than this computer "
                                                        "can use: converting %2 at once.")
                                .arg(*m_commandLine.jobs)
                                .arg(options.converters));
    // Each path's kind is read once, in order, and is reused by picturesToConvert. With three
    // named pictures, no folder and 8 converters, only 3 workers start.
    std::vector<bool> isFolder;
    for (const QString& path : m_commandLine.paths)
        isFolder.push_back(folderIsPresent(path));
    // Named pictures and no folder: no more workers than pictures, as the rest would only take
    // the processors from the ones at work while they start.
    if (std::find(isFolder.begin(), isFolder.end(), true) == isFolder.end())
        options.converters =
            std::max(1, int(std::min<qsizetype>(options.converters, m_commandLine.paths.size())));
    // The workers start now, side by side, and are ready by the time the folders are walked.
    WorkerPool workers(m_environment.converterWorker, options.converters);
    // A worker spawned ahead of the run (pid above 0) joins the pool instead of being started
    // again. std::exchange leaves a default-made SpawnedWorker behind, so it is adopted once.
    if (m_prestarted.pid > 0)
        workers.adopt(std::exchange(m_prestarted, SpawnedWorker()));
    workers.startIdleWorkers();

    // An empty result is status 1, and it comes after the workers have started.
    const QStringList pictures = picturesToConvert(isFolder);
    if (pictures.isEmpty())
        return refuse(1, QCoreApplication::translate("CommandLine", "no pictures found."));
    // The folder is made only once there are pictures to convert, so a run that finds nothing
    // creates nothing.
    if (const std::optional<int> failed = outputFolderMade())
        return *failed;
    return convert(pictures, workers, options);
}

// The checks run in order: size, destination, then the folder's presence. m_size and m_rule are
// set on the way, and nullopt lets the run go on.
std::optional<int> HeadlessRun::refusal() {
    std::optional<IconSize> size = m_commandLine.size;
    if (!size) {
        const IconSize stored = storedIconSize();
        // A stored typed size is parsed again, because the stored text may not be a size. Any
        // other kind is used as stored.
        size = stored.kind == IconSize::Kind::Typed ? parseTypedSize(stored.text) : stored;
        if (!size)
            return refuse(2, QCoreApplication::translate(
                                 "CommandLine", "the stored size \"%1\" is not a size; give "
                                                "--size. ")
                                     .arg(stored.text) +
                                 allowedSizeForms());
    }
    m_size = *size;
    m_rule = saveRuleOf(m_commandLine, m_environment);
    if (m_rule.mode == SaveRule::Mode::None)
        return refuse(2, QCoreApplication::translate(
                             "CommandLine",
                             "no destination is chosen for the icons (the stored choice is "
                             "neither a folder nor beside the pictures): give --output FOLDER or "
                             "--beside."));
    if (savesToFolder() && m_rule.folder.isEmpty())
        return refuse(2, QCoreApplication::translate(
                             "CommandLine",
                             "no folder for the icons is stored and there is no desktop folder: "
                             "give --output FOLDER or --beside."));
    // With --create-output, a missing folder is left for outputFolderMade. Without it, the run is
    // refused before any worker starts.
    if (savesToFolder() && !m_commandLine.createOutput && !folderIsPresent(m_rule.folder))
        return refuse(1, missingFolderText(m_rule.folder));
    return std::nullopt;
}

RunOptions HeadlessRun::runOptions() const {
    // A choice given on the command line wins over the stored one, either way.
    RunOptions options = storedRunOptions(m_environment);
    options.size = m_size;
    options.shape.severalSizes = m_commandLine.severalSizes.value_or(options.shape.severalSizes);
    options.shape.square = m_commandLine.square.value_or(options.shape.square);
    // --jobs 16 with mostConvertersAtOnce at 8 gives 8 converters.
    if (m_commandLine.jobs)
        options.converters = std::min(*m_commandLine.jobs, mostConvertersAtOnce());
    return options;
}

// Named pictures pass through untouched, in their order. Folders are walked with the --ext
// patterns, and their files are appended.
QStringList HeadlessRun::picturesToConvert(const std::vector<bool>& isFolder) {
    ConsoleProgress progress;
    WalkWatch watch;
    int foldersBefore = 0;
    int picturesBefore = 0;
    // Counts from earlier paths are added, so the console line never falls back. With one named
    // picture before a folder, a walk reporting (2, 10) shows 2 folders and 11 pictures.
    watch.progress = [&](int foldersRead, int picturesFound) {
        progress.setText(
            searchProgressText(foldersBefore + foldersRead, picturesBefore + picturesFound));
    };
    const QStringList patterns = extensionPatterns(m_commandLine.extensions);
    QStringList pictures;
    for (qsizetype i = 0; i < m_commandLine.paths.size(); ++i) {
        const QString& path = m_commandLine.paths.at(i);
        if (!isFolder.at(std::size_t(i))) {
            pictures << path;
            continue;
        }
        int foldersRead = 0;
        picturesBefore = int(pictures.size());
        walkFolderTrees(
            {path}, patterns, m_dialogs, DesignedNames::folderWalkSteps(),
            [&](const QString&, const QStringList& files) {
                ++foldersRead;
                pictures << files;
            },
            watch);
        foldersBefore += foldersRead;
    }
    // The progress line is cleared so that what is written next starts on a clean line.
    progress.clear();
    return pictures;
}

std::optional<int> HeadlessRun::outputFolderMade() {
    if (!savesToFolder() || !m_commandLine.createOutput)
        return std::nullopt;
    // An empty reason means the folder now exists. Anything else refuses with status 1 and gives
    // that reason.
    const QString why = makeFolderWithParents(m_rule.folder);
    if (why.isEmpty())
        return std::nullopt;
    return refuse(
        1, QCoreApplication::translate("CommandLine", "cannot create the output folder \"%1\": %2.")
               .arg(displayPath(m_rule.folder), why));
}

int HeadlessRun::convert(const QStringList& pictures, WorkerPool& workers,
                         const RunOptions& options) {
    // Ended by a signal, the program takes its workers and its temporary icons with it.
    endingCleanup::cleanUpOnSignals();
    // All of these are locals, and they must outlive the event loop that the engine's signals run
    // in.
    ListRunInput input(pictures, m_rule);
    ConsoleProgress progress;
    ConsoleBusyState busy;
    ErrorTrap trap(m_dialogs, QStringLiteral("in brindlewick --convert "));
    ConversionEngine engine(input, workers, options);
    new RunDisplay(engine, trap, progress, busy);
    // Each finished picture first clears the progress line and then writes its result on standard
    // output, so the two never share a line.
    QObject::connect(&engine, &ConversionEngine::pictureFinished, [&](const PictureResult& r) {
        progress.clear();
        writeOut(stdout, pictureResultLine(r));
    });
    if (RunTelling* telling = m_notification.get()) {
        QObject::connect(&engine, &ConversionEngine::runStarted,
                         [telling] { telling->runStarted(); });
        QObject::connect(&engine, &ConversionEngine::pictureStarted,
                         [telling](int position, const QString& source, int count) {
                             telling->pictureStarted(position, source, count);
                         });
        QObject::connect(
            &engine, &ConversionEngine::pictureFinished,
            [telling](const PictureResult& result) { telling->pictureFinished(result); });
    }
    RunReport report;
    // The engine's end stores its report and quits the loop, which is what returns control from
    // exec below.
    QObject::connect(&engine, &ConversionEngine::finished, [&](const RunReport& ended) {
        report = ended;
        QCoreApplication::quit();
    });
    engine.start();
    QCoreApplication::exec();
    // The program ends now: its workers go without being waited for.
    workers.letWorkersGo();
    progress.clear();
    // The folder may have gone between the test above and the run.
    if (report.end == RunReport::End::FolderMissing)
        return refuse(1, missingFolderText(m_rule.folder));
    // A run refused for a missing folder was told through refuse, so only runs that went through
    // are reported here.
    if (m_notification)
        m_notification->runEnded(report);
    if (!report.converterProblem.isEmpty())
        tellOnStandardError(report.converterProblem);
    // The counts go to standard error, which keeps standard output to one line per picture.
    writeOut(stderr, (countsText(report) + QLatin1Char('\n')).toUtf8());
    // The status is 0 only when the report says every picture converted, and 1 for anything less.
    return report.allConverted() ? 0 : 1;
}
