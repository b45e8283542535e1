#include "ConversionEngine.h"

#include "convert/IconFile.h"
#include "convert/IconWriters.h"
#include "convert/PictureOpener.h"
#include "convert/UniqueFd.h"
#include "convert/WorkerRequest.h"
#include "fs/PathHelpers.h"
#include "platform/RuntimeError.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <exception>

namespace {
constexpr int kLongestReason = 600;

QString iconName(const QString& source) {
    return withoutExtension(fileNamePart(source)) + QStringLiteral(".ico");
}

QString shortened(const QString& text) {
    if (text.size() <= kLongestReason)
        return text;
    return text.left(kLongestReason) + QStringLiteral("...");
}
} // namespace

struct ConversionEngine::Job {
    PictureResult picture;
    int ticket = 0;
    int ticks = 0; // polls since it started
};

ConversionEngine::ConversionEngine(RunInput& input, Converter& converter, RunOptions options,
                                   QObject* parent)
    : QObject(parent), m_input(input), m_converter(converter), m_options(std::move(options)),
      m_request(workerRequest(m_options.size, m_options.shape)),
      m_writers(std::make_unique<IconWriters>(m_options.converters)),
      m_opener(new PictureOpener(this)) {
    connect(&m_converter, &Converter::answered, this, &ConversionEngine::answered);
    connect(m_writers.get(), &IconWriters::written, this, [this](const PictureResult& written) {
        record(written);
        goOn();
    });
    connect(m_opener, &PictureOpener::opened, this, &ConversionEngine::opened);
}

ConversionEngine::~ConversionEngine() {
    // Pictures still in hand when the run is torn down (the program is ending) are not waited
    // for.
    if (!m_running.empty())
        m_converter.abandonAll();
    // Icons being written are: m_writers waits for them as it goes.
}

bool ConversionEngine::step(RunStep what, const std::function<void()>& body) {
    try {
        body();
        return true;
    } catch (const std::exception&) {
        emit stepFailed(what, std::current_exception());
        return false;
    }
}

bool ConversionEngine::test(RunStep what, const std::function<bool()>& condition) {
    bool result = true;
    step(what, [&] { result = condition(); });
    return result;
}

void ConversionEngine::start() {
    if (m_started)
        return;
    m_started = true;
    QTimer::singleShot(0, this, [this] { begin(); });
}

void ConversionEngine::stop() {
    if (m_ended)
        return;
    if (m_stopping) {
        abandonPicturesInHand();
        return;
    }
    m_stopping = true;
    // A picture still being opened is held back, as one reached and not yet handed over is:
    // a file system that keeps the open waiting does not keep the run.
    if (m_openTicket >= 0) {
        m_opener->forget();
        m_openTicket = -1;
        m_reaching = false;
    }
    if (m_poll && !m_running.empty()) {
        m_stopGrace = std::make_unique<QTimer>();
        m_stopGrace->setSingleShot(true);
        connect(m_stopGrace.get(), &QTimer::timeout, this, [this] { abandonPicturesInHand(); });
        m_stopGrace->start(m_options.stopGraceMs);
    }
    goOn();
}

void ConversionEngine::abandonPicturesInHand() {
    if (!m_running.empty())
        m_converter.abandonAll();
}

void ConversionEngine::begin() {
    if (!checkBeforeRun()) {
        m_ended = true;
        emit finished(m_report);
        return;
    }
    // n stays fixed: pictures added during the run wait for the next one.
    int n = 0;
    // The converter is there or says why not, once for the whole run.
    step(RunStep::AskConverter, [&] { m_converterProblem = m_converter.unavailableReason(); });
    m_report.converterProblem = m_converterProblem;
    step(RunStep::CountEntries, [&] { n = m_input.entryCount(); });
    m_total = n;
    m_report.total = n;
    emit runStarted(n);
    protectTheRunsPictures(n);
    m_poll = std::make_unique<QTimer>();
    m_poll->setInterval(m_options.pollIntervalMs);
    connect(m_poll.get(), &QTimer::timeout, this, [this] { pollRunning(); });
    m_poll->start();
    goOn();
}

void ConversionEngine::goOn() {
    if (m_goingOn || !m_poll)
        return;
    m_goingOn = true;
    QTimer::singleShot(0, this, [this] {
        m_goingOn = false;
        next();
    });
}

void ConversionEngine::next() {
    if (m_ended || m_reaching)
        return;
    const int atOnce = std::max(1, m_converter.capacity());
    if (!m_stopping && m_next <= m_total) {
        if (int(m_running.size()) < atOnce)
            reach(m_next++);
        return; // an answer lets the run go on
    }
    if (m_running.empty() && m_writers->inHand() == 0)
        finish();
}

void ConversionEngine::reach(int i) {
    // The list may have changed since the last picture: its text and count are read afresh. An
    // entry that cannot be read is skipped, never replaced by the one before.
    QString source;
    if (!step(RunStep::ReadEntry, [&] { source = m_input.entry(i); })) {
        goOn();
        return;
    }
    emit pictureReached(i, source, countNow());
    // The picture is opened off this thread and handed over once it is: a Stop meanwhile
    // still holds it back.
    m_reaching = true;
    m_opening = i;
    m_openingSource = source;
    if (!step(RunStep::OpenPicture, [&] { m_openTicket = m_opener->open(source); })) {
        QTimer::singleShot(0, this, [this, i, source] {
            m_reaching = false;
            handOver(i, source, SourcePicture());
            goOn();
        });
    }
}

void ConversionEngine::opened(int ticket, const SourcePicture& picture) {
    if (ticket != m_openTicket) {
        UniqueFd unwanted(picture.picture.fd);
        return;
    }
    m_openTicket = -1;
    m_reaching = false;
    handOver(m_opening, m_openingSource, picture);
    goOn();
}

int ConversionEngine::countNow() const {
    try {
        return m_input.entryCount();
    } catch (const std::exception&) {
        return 0; // told as the display's own error, where it divides by the count
    }
}

void ConversionEngine::protectTheRunsPictures(int count) {
    for (int i = 1; i <= count; ++i) {
        try {
            if (const auto identity = identityOf(m_input.entry(i))) {
                m_names.protect(*identity);
                m_repeatedFiles.listed(*identity);
            }
        } catch (const std::exception&) {
            // An entry that cannot be read is not converted either.
        }
    }
}

bool ConversionEngine::isRepeatedFile(const PictureResult& picture) {
    std::optional<PictureResult> outcome;
    if (!m_repeatedFiles.isRepeat(picture, outcome))
        return false;
    if (outcome)
        record(*outcome);
    return true;
}

bool ConversionEngine::checkBeforeRun() {
    if (test(RunStep::CheckEmptyList, [&] { return m_input.entryCount() == 0; })) {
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
    if (!test(RunStep::CheckOutputFolder, [&] {
            const SaveRule rule = m_input.saveRule();
            const bool folderPresent = folderIsPresent(rule.folder);
            return folderPresent || rule.mode == SaveRule::Mode::BesideSource;
        })) {
        m_report.end = RunReport::End::FolderMissing;
        return false;
    }
    m_report.end = RunReport::End::Ran;
    return true;
}

void ConversionEngine::handOver(int i, const QString& source, SourcePicture opened) {
    // The picture goes to the converter, or is closed here.
    UniqueFd file(opened.picture.fd);
    if (m_stopping)
        return;
    step(RunStep::DecideIconPath, [&] { m_destination = destinationFor(source); });
    step(RunStep::CollapseSlashes, [&] { m_destination = collapseSlashes(m_destination); });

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

    if (!opened.problem.isEmpty() || !file.isOpen()) {
        picture.reason =
            opened.problem.isEmpty()
                ? QCoreApplication::translate("ConversionEngine", "the file cannot be read")
                : opened.problem;
        record(picture);
        return;
    }
    opened.picture.fd = file.release();
    step(RunStep::HandOver, [&] { submit(picture, opened.picture); });
}

QString ConversionEngine::destinationFor(const QString& source) {
    // The save rule is read afresh for every picture; with neither option the destination
    // stays what it was.
    const SaveRule rule = m_input.saveRule();
    if (rule.mode == SaveRule::Mode::OutputFolder)
        return rule.folder + QLatin1Char('/') + iconName(source);
    if (rule.mode == SaveRule::Mode::BesideSource) {
        // A bare name ("photo.jpg", from a command line) is in the working folder, and so is
        // its icon: never in the root folder.
        const QString folder = folderPart(source);
        return folder.isEmpty() ? iconName(source) : folder + QLatin1Char('/') + iconName(source);
    }
    return m_destination;
}

void ConversionEngine::submit(PictureResult picture, OpenPicture opened) {
    auto job = std::make_unique<Job>();
    job->picture = std::move(picture);
    job->ticket = m_nextTicket++;
    Job* started = job.get();
    m_running.push_back(std::move(job));
    m_converter.submit(started->ticket, opened, m_request);
    emit pictureStarted(started->picture.position, started->picture.source, m_input.entryCount());
}

void ConversionEngine::answered(int ticket, const ConverterAnswer& answer) {
    const auto it = std::find_if(m_running.begin(), m_running.end(),
                                 [ticket](const auto& job) { return job->ticket == ticket; });
    if (it == m_running.end())
        return; // not one of this run's
    PictureResult picture = (*it)->picture;
    m_running.erase(it);
    if (answer.converted && isReadableIcon(answer.icon)) {
        picture.warning = answer.warning;
        // The run waits for every write.
        m_writers->write(picture, answer.icon);
    } else {
        picture.reason = answer.converted
                             ? QCoreApplication::translate("ConversionEngine",
                                                           "the converter gave no readable icon")
                             : answer.reason;
        if (!answer.converted && !answer.details.isEmpty())
            picture.reason += QStringLiteral(" (") + shortened(answer.details) + QLatin1Char(')');
        record(picture);
    }
    emit pictureAnswered(picture.position, countNow());
    goOn();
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
    for (const PictureResult& repeat : m_repeatedFiles.outcomeKnown(result))
        record(repeat);
}

void ConversionEngine::pollRunning() {
    for (const auto& job : m_running)
        ++job->ticks;
    if (!m_running.empty())
        emit waiting(m_running.front()->picture.position, m_running.front()->ticks);
}

void ConversionEngine::finish() {
    m_ended = true;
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
    // The converter keeps nothing of the run: there is nothing to remove.
    emit finished(m_report);
}
