#include "ConversionEngine.h"

#include "convert/ConverterTool.h"
#include "convert/IconFile.h"
#include "convert/PathHelpers.h"
#include "convert/ProcessRunner.h"
#include "platform/ErrorTrap.h"
#include "platform/MousePointer.h"
#include "platform/PathBytes.h"
#include "platform/ProgressDisplay.h"
#include "platform/RuntimeError.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QRegularExpression>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <exception>

namespace {
// The final box shows this many failures with the converter's own words, then a count.
constexpr int kFailuresInFull = 3;
constexpr int kLongestReason = 600;

QString iconName(const QString& source) {
    return StripExtension(FileNamePart(source)) + QStringLiteral(".ico");
}

QString shortened(const QString& text) {
    if (text.size() <= kLongestReason)
        return text;
    return text.left(kLongestReason) + QStringLiteral("...");
}

QString filesText(int count) {
    return count == 1 ? QCoreApplication::translate("ConversionEngine", "1 file") : QCoreApplication::translate("ConversionEngine", "%1 files").arg(count);
}

QString moreText(int more) {
    return QCoreApplication::translate("ConversionEngine", "and %1 more %2.")
        .arg(more)
        .arg(more == 1 ? QCoreApplication::translate("ConversionEngine", "file") : QCoreApplication::translate("ConversionEngine", "files"));
}

QString failureLine(const PictureResult& failure) {
    return displayPath(failure.source) + QStringLiteral(":\r") + failure.reason;
}

QString renamedLine(const PictureResult& picture) {
    return displayPath(picture.source) + QStringLiteral(" -> ") + displayPath(picture.icon);
}

QString renamedHeading() {
    return QCoreApplication::translate("ConversionEngine",
                                       "These icons got a new name, as an earlier picture of "
                                       "this run had taken theirs:");
}
} // namespace

QString ListRunInput::entry(int position) const {
    if (position < 1 || position > m_entries.size())
        raiseError(ErrorNumber::InvalidArgument);
    return m_entries.at(position - 1);
}

int convertersAtOnce(bool oneAtATime) {
    return oneAtATime ? 1 : std::max(1, QThread::idealThreadCount());
}

QString converterWords(const QString& errors) {
    static const QRegularExpression programPrefix(QStringLiteral("^(?:convert|magick)[\\w.-]*: "));
    static const QRegularExpression location(
        QStringLiteral("\\s*@ (?:error|warning|fatal)/\\S*$"));
    QStringList lines;
    for (QString line : errors.split(QLatin1Char('\n'))) {
        line.remove(programPrefix);
        line.remove(location);
        line = line.trimmed();
        if (!line.isEmpty())
            lines << line;
    }
    return shortened(lines.join(QLatin1Char('\n')));
}

bool isPlainlyDone(const RunReport& report) {
    return report.allConverted() && report.renamed.isEmpty() && report.converterProblem.isEmpty();
}

QString reportText(const RunReport& report) {
    if (isPlainlyDone(report))
        return QCoreApplication::translate("ConversionEngine", "Done.");
    QString text;
    if (report.stopped)
        text = QCoreApplication::translate("ConversionEngine", "Stopped: %1 of %2 were converted.")
                   .arg(report.converted)
                   .arg(filesText(report.total));
    else if (report.allConverted())
        text = QCoreApplication::translate("ConversionEngine", "Done.");
    else
        text = QCoreApplication::translate("ConversionEngine", "%1 of %2 could not be converted.")
                   .arg(report.pictures - report.converted)
                   .arg(filesText(report.pictures));
    if (!report.converterProblem.isEmpty())
        text += QStringLiteral("\r\r") + report.converterProblem;
    for (int k = 0; k < report.failures.size() && k < kFailuresInFull; ++k)
        text += QStringLiteral("\r\r") + failureLine(report.failures.at(k));
    if (report.failures.size() > kFailuresInFull)
        text += QStringLiteral("\r\r") + moreText(int(report.failures.size()) - kFailuresInFull);
    if (!report.renamed.isEmpty()) {
        text += QStringLiteral("\r\r") + renamedHeading();
        for (int k = 0; k < report.renamed.size() && k < kFailuresInFull; ++k)
            text += QStringLiteral("\r") + renamedLine(report.renamed.at(k));
        if (report.renamed.size() > kFailuresInFull)
            text += QStringLiteral("\r") + moreText(int(report.renamed.size()) - kFailuresInFull);
    }
    return text;
}

QString reportDetails(const RunReport& report) {
    QStringList parts;
    for (const PictureResult& failure : report.failures)
        parts << displayPath(failure.source) + QStringLiteral(":\n") + failure.reason;
    if (!report.renamed.isEmpty()) {
        QStringList lines{renamedHeading()};
        for (const PictureResult& picture : report.renamed)
            lines << renamedLine(picture);
        parts << lines.join(QLatin1Char('\n'));
    }
    return parts.join(QStringLiteral("\n\n"));
}

struct ConversionEngine::Job {
    PictureResult picture;
    std::unique_ptr<ChildProcess> child;
    std::unique_ptr<WaitingIndicator> indicator;
    bool indicatorBroken = false; // an error ended its wait display early
};

ConversionEngine::ConversionEngine(ErrorTrap& trap, RunInput& input, ProgressDisplay& progress,
                                   MousePointerOwner& pointer, RunOptions options,
                                   QObject* parent)
    : QObject(parent), m_trap(trap), m_input(input), m_progress(progress), m_pointer(pointer),
      m_options(std::move(options)) {
    if (m_options.converters < 1)
        m_options.converters = 1;
}

ConversionEngine::~ConversionEngine() = default;

void ConversionEngine::stop() {
    m_stopping = true;
    if (m_wait)
        m_wait->quit();
}

RunReport ConversionEngine::execute() {
    if (!checkBeforeRun())
        return m_report;
    m_trap.at(106, [&] { m_pointer.setMousePointer(PointerCode::Busy); });
    findConverter();

    int n = 0;
    m_trap.at(142, [&] { n = m_input.entryCount(); });
    m_report.total = n;
    if (m_options.converters > 1) {
        // Each converter would start a thread per core; one apiece keeps them from fighting.
        m_converterEnvironment = QProcessEnvironment::systemEnvironment();
        m_converterEnvironment.insert(QStringLiteral("MAGICK_THREAD_LIMIT"), QStringLiteral("1"));
    }
    m_poll = std::make_unique<QTimer>();
    m_poll->setInterval(m_options.pollIntervalMs);
    connect(m_poll.get(), &QTimer::timeout, this, [this] { pollRunning(); });
    m_poll->start();
    // n stays fixed: pictures added during the run wait for the next one.
    for (int i = 1; i <= n; ++i) {
        waitUntil([&] { return int(m_running.size()) < m_options.converters || m_stopping; });
        if (m_stopping)
            break;
        convertItem(i);
    }
    waitUntil([&] { return m_running.empty() && m_writesInHand == 0; });
    m_poll.reset();
    m_report.stopped = m_stopping;
    // Pictures finish in any order when several convert at once; the report keeps list order.
    const auto byPosition = [](const PictureResult& a, const PictureResult& b) {
        return a.position < b.position;
    };
    std::stable_sort(m_report.failures.begin(), m_report.failures.end(), byPosition);
    std::stable_sort(m_report.renamed.begin(), m_report.renamed.end(), byPosition);
    finish();
    return m_report;
}

bool ConversionEngine::checkBeforeRun() {
    if (m_trap.test(104, [&] { return m_input.entryCount() == 0; })) {
        m_report.end = RunReport::End::NoFiles;
        return false;
    }
    // The folder is tested even when the icons go beside their pictures; its answer then
    // does not matter.
    if (!m_trap.test(106, [&] {
            const SaveRule rule = m_input.saveRule();
            const bool folderPresent = FolderIsPresent(rule.folder);
            return folderPresent || rule.mode == SaveRule::Mode::BesideSource;
        })) {
        m_report.end = RunReport::End::FolderMissing;
        return false;
    }
    m_report.end = RunReport::End::Ran;
    return true;
}

void ConversionEngine::findConverter() {
    // A converter that cannot be had is one problem of the run, told once at its end.
    auto provision = [this](const std::function<void()>& step) {
        if (!m_converterProblem.isEmpty())
            return;
        try {
            step();
        } catch (const RuntimeError& e) {
            m_converterProblem = e.description();
        }
    };
    QString found;
    m_trap.at(108, [&] { provision([&] { found = FindConverter(m_options.programFolder); }); });
    m_trap.at(110, [&] { provision([&] { CheckConverter(found); }); });
    m_trap.at(112, [&] { provision([&] { m_program = found; }); });
    m_report.converterProblem = m_converterProblem;
}

double ConversionEngine::valueFor(int position) const {
    // With several converters at once the bar stands at the oldest picture still converting.
    const int shown = m_running.empty() ? position : m_running.front()->picture.position;
    const int count = m_input.entryCount();
    if (count == 0)
        raiseError(ErrorNumber::DivisionByZero);
    return double(shown) / count * 100;
}

void ConversionEngine::convertItem(int i) {
    m_trap.at(144, [&] { m_pointer.setMousePointer(PointerCode::Busy); });
    // The list may have changed during the last wait: its text and count are read afresh. An
    // entry that cannot be read is skipped, never replaced by the one before.
    QString source;
    if (!m_trap.at(146, [&] { source = m_input.entry(i); }))
        return;
    m_trap.at(148, [&] { m_progress.setValue(valueFor(i)); });
    m_trap.at(150, [&] {
        m_latestCaption = QCoreApplication::translate("ConversionEngine", "Processing: ") + displayPath(FileNamePart(source));
        m_progress.setText(m_latestCaption);
    });
    m_trap.at(152, [] { QCoreApplication::processEvents(); });
    if (m_stopping)
        return;
    m_trap.at(154, [&] { m_destination = destinationFor(source); });
    m_trap.at(162, [&] { m_destination = NormalizeBackslashes(m_destination); });

    PictureResult picture;
    picture.position = i;
    picture.source = source;
    picture.icon = m_destination;
    ++m_report.pictures;
    if (!m_converterProblem.isEmpty()) {
        // Counted, not listed: the converter's problem says it for every picture.
        picture.reason = m_converterProblem;
        emit pictureFinished(picture);
        return;
    }
    if (picture.icon.isEmpty()) {
        picture.reason = QCoreApplication::translate("ConversionEngine", "no folder for the icon is chosen");
        record(picture);
        return;
    }
    if (m_takenIcons.contains(picture.icon)) {
        picture.icon = nextFreeIconName(picture.icon, m_takenIcons);
        picture.renamed = true;
    }
    m_takenIcons.insert(picture.icon);

    SourcePicture bytes;
    m_trap.at(164, [&] { bytes = readSourcePicture(source); });
    if (!bytes.problem.isEmpty() || bytes.bytes.isEmpty()) {
        picture.reason = bytes.problem.isEmpty() ? QCoreApplication::translate("ConversionEngine", "the file cannot be read")
                                                 : bytes.problem;
        record(picture);
        return;
    }
    const bool jpeg = looksLikeJpeg(bytes.bytes);
    m_trap.at(168, [&] { startConverter(picture, bytes.bytes, jpeg); });
}

QString ConversionEngine::destinationFor(const QString& source) {
    // The save rule is read afresh for every picture; with neither option the destination
    // stays what it was.
    const SaveRule rule = m_input.saveRule();
    if (rule.mode == SaveRule::Mode::OutputFolder)
        return rule.folder + QLatin1Char('/') + iconName(source);
    if (rule.mode == SaveRule::Mode::BesideSource)
        return FolderPart(source) + QLatin1Char('/') + iconName(source);
    return m_destination;
}

void ConversionEngine::startConverter(PictureResult picture, const QByteArray& bytes,
                                      bool jpeg) {
    auto job = std::make_unique<Job>();
    job->picture = std::move(picture);
    job->child = std::make_unique<ChildProcess>(
        m_program, converterArguments(m_options.size, m_options.shape, jpeg), bytes);
    if (!m_converterEnvironment.isEmpty())
        job->child->setEnvironment(m_converterEnvironment);
    if (!job->child->start()) {
        // The converter itself cannot run, so no later picture can be converted either.
        m_converterProblem = QCoreApplication::translate("ConversionEngine", "The converter %1 could not be started: %2")
                                 .arg(m_program, job->child->outcome().errors);
        m_report.converterProblem = m_converterProblem;
        job->picture.reason = m_converterProblem;
        emit pictureFinished(job->picture);
        return;
    }
    // The bar names the picture that starts, even where the wait of an older one showed.
    m_progress.setText(m_latestCaption);
    const int count = m_input.entryCount();
    job->indicator = std::make_unique<WaitingIndicator>(
        m_progress, WaitingIndicator::Wait{m_latestCaption,
                                           roundToLong(m_progress.realValue()), count});
    Job* started = job.get();
    connect(job->child.get(), &ChildProcess::finished, this,
            [this, started] { jobFinished(started); });
    m_running.push_back(std::move(job));
    emit pictureStarted(started->picture.position, started->picture.source);
}

void ConversionEngine::jobFinished(Job* job) {
    const ProcessOutcome& outcome = job->child->outcome();
    PictureResult picture = job->picture;
    QByteArray icon;
    if (outcome.status != 0) {
        const QString words = converterWords(outcome.errors);
        picture.reason = words.isEmpty()
                             ? QCoreApplication::translate("ConversionEngine", "the converter ended with status %1")
                                   .arg(outcome.status)
                             : words;
    } else if (!isReadableIcon(outcome.output)) {
        const QString words = converterWords(outcome.errors);
        picture.reason = QCoreApplication::translate("ConversionEngine", "the converter gave no readable icon");
        if (!words.isEmpty())
            picture.reason += QStringLiteral(": ") + words;
    } else {
        icon = outcome.output;
    }

    const bool wasShowingWait = !m_running.empty() && m_running.front().get() == job &&
                                job->indicator->isShowingWaitingText();
    for (auto it = m_running.begin(); it != m_running.end(); ++it) {
        if (it->get() != job)
            continue;
        // The child object is inside its own signal: it goes once control is back in the loop.
        it->get()->child.release()->deleteLater();
        m_running.erase(it);
        break;
    }
    if (icon.isEmpty())
        record(picture);
    else
        putInPlace(picture, icon);
    try {
        if (wasShowingWait)
            m_progress.setText(m_latestCaption);
        if (!m_running.empty())
            m_progress.setValue(valueFor(m_running.front()->picture.position));
    } catch (const std::exception&) {
        // The bar follows again with the next picture's statements, which report errors.
    }
    if (m_wait)
        m_wait->quit();
}

void ConversionEngine::putInPlace(const PictureResult& picture, const QByteArray& icon) {
    // Writing the icon waits for the disk; a worker does it, so that the window stays
    // responsive and the next converter is already at work. The run waits for every write.
    ++m_writesInHand;
    QThreadPool::globalInstance()->start([this, picture, icon] {
        PictureResult written = picture;
        written.reason = replaceWithIcon(written.icon, icon);
        written.converted = written.reason.isEmpty();
        QMetaObject::invokeMethod(
            this,
            [this, written] {
                --m_writesInHand;
                record(written);
                if (m_wait)
                    m_wait->quit();
            },
            Qt::QueuedConnection);
    });
}

void ConversionEngine::record(const PictureResult& result) {
    if (result.converted)
        ++m_report.converted;
    else
        m_report.failures << result;
    if (result.renamed && result.converted)
        m_report.renamed << result;
    emit pictureFinished(result);
}

void ConversionEngine::pollRunning() {
    std::exception_ptr error;
    bool oldest = true;
    for (const auto& job : m_running) {
        if (!job->indicatorBroken) {
            try {
                job->indicator->poll(oldest);
            } catch (...) {
                // The wait display of that picture ends here; its converter goes on.
                job->indicatorBroken = true;
                error = std::current_exception();
            }
        }
        oldest = false;
    }
    if (!error)
        return;
    // The box waits for the user: no further poll meanwhile.
    m_poll->stop();
    m_trap.at(168, [&] { std::rethrow_exception(error); });
    if (m_poll)
        m_poll->start();
}

void ConversionEngine::waitUntil(const std::function<bool()>& done) {
    QEventLoop loop;
    m_wait = &loop;
    while (!done()) {
        if (loop.exec() < 0)
            break;
    }
    m_wait = nullptr;
}

void ConversionEngine::finish() {
    // 172: the converter runs where it is installed; there is nothing to remove.
    m_trap.at(174, [&] { m_pointer.setMousePointer(PointerCode::Default); });
    m_trap.at(176, [&] { m_progress.setValue(0); });
    m_trap.at(178, [&] { m_progress.setText(kIdleProgressText); });
}
