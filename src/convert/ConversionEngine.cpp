#include "ConversionEngine.h"

#include "convert/IconFile.h"
#include "fs/PathHelpers.h"
#include "convert/WaitingDisplay.h"
#include "platform/ErrorTrap.h"
#include "platform/MousePointer.h"
#include "platform/PathBytes.h"
#include "platform/ProgressDisplay.h"
#include "platform/RuntimeError.h"

#include <QCoreApplication>
#include <QEventLoop>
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
    return count == 1 ? QCoreApplication::translate("ConversionEngine", "1 file")
                      : QCoreApplication::translate("ConversionEngine", "%1 files").arg(count);
}

QString moreText(int more) {
    return QCoreApplication::translate("ConversionEngine", "and %1 more %2.")
        .arg(more)
        .arg(more == 1 ? QCoreApplication::translate("ConversionEngine", "file")
                       : QCoreApplication::translate("ConversionEngine", "files"));
}

QString failureLine(const PictureResult& failure) {
    return displayPath(failure.source) + QStringLiteral(":\r") + failure.reason;
}

QString renamedLine(const PictureResult& picture) {
    return displayPath(picture.source) + QStringLiteral(" -> ") + displayPath(picture.icon);
}

QString warningLine(const PictureResult& picture) {
    return displayPath(picture.source) + QStringLiteral(":\r") + picture.warning;
}

QString warningsHeading() {
    return QCoreApplication::translate("ConversionEngine",
                                       "These pictures were converted with a warning:");
}

QString renamedHeading() {
    return QCoreApplication::translate("ConversionEngine",
                                       "These icons got a new name, as an earlier picture of "
                                       "this run, or a file that is no icon, had taken theirs:");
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

bool isPlainlyDone(const RunReport& report) {
    return report.allConverted() && report.renamed.isEmpty() && report.warnings.isEmpty() &&
           report.converterProblem.isEmpty();
}

QString reportText(const RunReport& report) {
    if (isPlainlyDone(report))
        return QCoreApplication::translate("ConversionEngine", "Done.");
    QString text;
    if (report.stopped)
        // The count decides the verb in some languages: it is the plural's number.
        text = QCoreApplication::translate("ConversionEngine", "Stopped: %n of %1 were converted.",
                                           nullptr, report.converted)
                   .arg(filesText(report.total));
    else if (report.allConverted())
        text = QCoreApplication::translate("ConversionEngine", "Done.");
    else
        text = QCoreApplication::translate("ConversionEngine", "%n of %1 could not be converted.",
                                           nullptr, report.pictures - report.converted)
                   .arg(filesText(report.pictures));
    if (!report.converterProblem.isEmpty())
        text += QStringLiteral("\r\r") + report.converterProblem;
    for (int k = 0; k < report.failures.size() && k < kFailuresInFull; ++k)
        text += QStringLiteral("\r\r") + failureLine(report.failures.at(k));
    if (report.failures.size() > kFailuresInFull)
        text += QStringLiteral("\r\r") + moreText(int(report.failures.size()) - kFailuresInFull);
    if (!report.warnings.isEmpty()) {
        text += QStringLiteral("\r\r") + warningsHeading();
        for (int k = 0; k < report.warnings.size() && k < kFailuresInFull; ++k)
            text += QStringLiteral("\r") + warningLine(report.warnings.at(k));
        if (report.warnings.size() > kFailuresInFull)
            text += QStringLiteral("\r") + moreText(int(report.warnings.size()) - kFailuresInFull);
    }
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
    if (!report.warnings.isEmpty()) {
        QStringList lines{warningsHeading()};
        for (const PictureResult& picture : report.warnings)
            lines << displayPath(picture.source) + QStringLiteral(": ") + picture.warning;
        parts << lines.join(QLatin1Char('\n'));
    }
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
    int ticket = 0;
    std::unique_ptr<WaitingIndicator> indicator;
    bool indicatorBroken = false; // an error ended its wait display early
};

ConversionEngine::ConversionEngine(ErrorTrap& trap, RunInput& input, ProgressDisplay& progress,
                                   MousePointerOwner& pointer, Converter& converter,
                                   RunOptions options, QObject* parent)
    : QObject(parent), m_trap(trap), m_input(input), m_progress(progress), m_pointer(pointer),
      m_converter(converter), m_options(std::move(options)),
      m_request(workerRequest(m_options.size, m_options.shape)) {
    connect(&m_converter, &Converter::answered, this, &ConversionEngine::answered);
}

ConversionEngine::~ConversionEngine() {
    // Pictures still in hand when the run is torn down (the program is ending) are not waited
    // for.
    if (!m_running.empty())
        m_converter.abandonAll();
}

void ConversionEngine::stop() {
    if (m_stopping) {
        abandonPicturesInHand();
        return;
    }
    m_stopping = true;
    if (m_poll && !m_running.empty()) {
        m_stopGrace = std::make_unique<QTimer>();
        m_stopGrace->setSingleShot(true);
        connect(m_stopGrace.get(), &QTimer::timeout, this, [this] { abandonPicturesInHand(); });
        m_stopGrace->start(m_options.stopGraceMs);
    }
    if (m_wait)
        m_wait->quit();
}

void ConversionEngine::abandonPicturesInHand() {
    if (!m_running.empty())
        m_converter.abandonAll();
}

RunReport ConversionEngine::execute() {
    if (!checkBeforeRun())
        return m_report;
    m_trap.at(106, [&] { m_pointer.setMousePointer(PointerCode::Busy); });
    // 108 to 112: the converter is there or says why not, once for the whole run.
    m_trap.at(108, [&] { m_converterProblem = m_converter.unavailableReason(); });
    m_report.converterProblem = m_converterProblem;

    int n = 0;
    m_trap.at(142, [&] { n = m_input.entryCount(); });
    m_report.total = n;
    protectTheRunsPictures(n);
    const int atOnce = std::max(1, m_converter.capacity());
    m_poll = std::make_unique<QTimer>();
    m_poll->setInterval(m_options.pollIntervalMs);
    connect(m_poll.get(), &QTimer::timeout, this, [this] { pollRunning(); });
    m_poll->start();
    // n stays fixed: pictures added during the run wait for the next one.
    for (int i = 1; i <= n; ++i) {
        waitUntil([&] { return int(m_running.size()) < atOnce || m_stopping; });
        if (m_stopping)
            break;
        convertItem(i);
    }
    waitUntil([&] { return m_running.empty() && m_writesInHand == 0; });
    m_poll.reset();
    m_stopGrace.reset();
    m_report.stopped = m_stopping;
    // Pictures finish in any order when several convert at once; the report keeps list order.
    const auto byPosition = [](const PictureResult& a, const PictureResult& b) {
        return a.position < b.position;
    };
    std::stable_sort(m_report.failures.begin(), m_report.failures.end(), byPosition);
    std::stable_sort(m_report.warnings.begin(), m_report.warnings.end(), byPosition);
    std::stable_sort(m_report.renamed.begin(), m_report.renamed.end(), byPosition);
    finish();
    return m_report;
}

void ConversionEngine::protectTheRunsPictures(int count) {
    for (int i = 1; i <= count; ++i) {
        try {
            if (const auto identity = identityOf(m_input.entry(i)))
                m_names.protect(*identity);
        } catch (const std::exception&) {
            // An entry that cannot be read is not converted either.
        }
    }
}

bool ConversionEngine::isRepeatedFile(const PictureResult& picture) {
    const std::optional<FileIdentity> identity = identityOf(picture.source);
    if (!identity)
        return false;
    const auto first = m_firstOfFile.constFind(*identity);
    if (first == m_firstOfFile.cend()) {
        m_firstOfFile.insert(*identity, picture.position);
        return false;
    }
    // Converted once: this entry takes the first one's outcome, now or once it is known.
    const auto known = m_outcomes.constFind(*first);
    if (known == m_outcomes.cend()) {
        m_repeats[*first] << picture;
        return true;
    }
    PictureResult same = *known;
    same.position = picture.position;
    same.source = picture.source;
    same.renamed = false;
    record(same);
    return true;
}

bool ConversionEngine::checkBeforeRun() {
    if (m_trap.test(104, [&] { return m_input.entryCount() == 0; })) {
        m_report.end = RunReport::End::NoFiles;
        return false;
    }
    // A size the converter cannot make is refused before any picture is touched.
    if (!isUsableSize(m_options.size)) {
        m_report.end = RunReport::End::BadSize;
        m_report.badSize = m_options.size.text;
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
        m_latestCaption = QCoreApplication::translate("ConversionEngine", "Processing: ") +
                          displayPath(FileNamePart(source));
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
        picture.reason =
            QCoreApplication::translate("ConversionEngine", "no folder for the icon is chosen");
        record(picture);
        return;
    }
    if (isRepeatedFile(picture))
        return;
    const IconNames::Decision name = m_names.claim(picture.icon);
    picture.icon = name.icon;
    picture.renamed = name.renamed;

    SourcePicture opened;
    m_trap.at(164, [&] { opened = openSourcePicture(source); });
    if (!opened.problem.isEmpty() || opened.picture.fd < 0) {
        picture.reason =
            opened.problem.isEmpty()
                ? QCoreApplication::translate("ConversionEngine", "the file cannot be read")
                : opened.problem;
        record(picture);
        return;
    }
    m_trap.at(168, [&] { submit(picture, opened.picture); });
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

void ConversionEngine::submit(PictureResult picture, OpenPicture opened) {
    auto job = std::make_unique<Job>();
    job->picture = std::move(picture);
    job->ticket = m_nextTicket++;
    // The bar names the picture that starts, even where the wait of an older one showed.
    m_progress.setText(m_latestCaption);
    const int count = m_input.entryCount();
    job->indicator = std::make_unique<WaitingIndicator>(
        m_progress,
        WaitingIndicator::Wait{m_latestCaption, roundToLong(m_progress.realValue()), count});
    Job* started = job.get();
    m_running.push_back(std::move(job));
    m_converter.submit(started->ticket, opened, m_request);
    emit pictureStarted(started->picture.position, started->picture.source);
}

void ConversionEngine::answered(int ticket, const ConverterAnswer& answer) {
    const auto it = std::find_if(m_running.begin(), m_running.end(),
                                 [ticket](const auto& job) { return job->ticket == ticket; });
    if (it == m_running.end())
        return; // not one of this run's
    const bool wasShowingWait = it == m_running.begin() && (*it)->indicator->isShowingWaitingText();
    PictureResult picture = (*it)->picture;
    m_running.erase(it);
    if (answer.converted && isReadableIcon(answer.icon)) {
        picture.warning = answer.warning;
        putInPlace(picture, answer.icon);
    } else {
        picture.reason = answer.converted
                             ? QCoreApplication::translate("ConversionEngine",
                                                           "the converter gave no readable icon")
                             : answer.reason;
        if (!answer.converted && !answer.details.isEmpty())
            picture.reason += QStringLiteral(" (") + shortened(answer.details) + QLatin1Char(')');
        record(picture);
    }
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
    if (result.converted && !result.warning.isEmpty())
        m_report.warnings << result;
    if (result.renamed && result.converted)
        m_report.renamed << result;
    emit pictureFinished(result);
    if (m_firstOfFile.isEmpty())
        return;
    m_outcomes.insert(result.position, result);
    for (const PictureResult& repeat : m_repeats.take(result.position)) {
        PictureResult same = result;
        same.position = repeat.position;
        same.source = repeat.source;
        same.renamed = false;
        record(same);
    }
}

void ConversionEngine::pollRunning() {
    std::exception_ptr error;
    bool oldest = true;
    for (const auto& job : m_running) {
        if (!job->indicatorBroken) {
            try {
                job->indicator->poll(oldest);
            } catch (...) {
                // The wait display of that picture ends here; its conversion goes on.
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
    // 172: the converter keeps nothing of the run; there is nothing to remove.
    m_trap.at(174, [&] { m_pointer.setMousePointer(PointerCode::Default); });
    m_trap.at(176, [&] { m_progress.setValue(0); });
    m_trap.at(178, [&] { m_progress.setText(kIdleProgressText); });
}
