#include "RunNotification.h"

#include "convert/RunVocabulary.h"
#include "fs/PathHelpers.h"
#include "platform/PathBytes.h"

#include <QDir>
#include <QFileInfo>

namespace {
const QString kOpenFolder = QStringLiteral("open-folder");
// The file manager's own name for the program, so that the desktop shows its name and icon.
const QString kDesktopEntry = QStringLiteral("org.brindlewick.Brindlewick");
// No progress for a run shorter than this, and no more than one update per tick after it.
constexpr int kProgressAfterMs = 1000;
constexpr int kProgressTickMs = 500;
// The failures the end names; the others are counted.
constexpr int kFailuresNamed = 3;

QString nameOf(const QString& path) {
    return displayPath(fileNamePart(path));
}

// The folder of the path, without the separator it ends with ("/" stays).
QString folderOf(const QString& path) {
    QString folder = folderPart(path);
    if (folder.size() > 1)
        folder.chop(1);
    return folder;
}

QVariantMap hintsWith(unsigned char urgency) {
    return {{QStringLiteral("desktop-entry"), kDesktopEntry},
            {QStringLiteral("urgency"), QVariant::fromValue(urgency)}};
}
} // namespace

QString commonFolder(const QStringList& folders) {
    if (folders.isEmpty())
        return {};
    QStringList common = folders.constFirst().split(QLatin1Char('/'));
    for (const QString& folder : folders) {
        const QStringList parts = folder.split(QLatin1Char('/'));
        qsizetype same = 0;
        while (same < common.size() && same < parts.size() && common.at(same) == parts.at(same))
            ++same;
        common = common.mid(0, same);
    }
    const QString joined = common.join(QLatin1Char('/'));
    return joined.isEmpty() ? QStringLiteral("/") : joined;
}

RunNotification::RunNotification(QObject* parent) : QObject(parent) {
    m_progressTicks.setInterval(kProgressTickMs);
    connect(&m_progressTicks, &QTimer::timeout, this, &RunNotification::showProgress);
    m_answerWait.setSingleShot(true);
    m_answerWait.setInterval(kAnswerWaitMs);
    connect(&m_answerWait, &QTimer::timeout, this, &RunNotification::finish);
    connect(&m_desktop, &DesktopNotifications::actionInvoked, this,
            &RunNotification::actionInvoked);
    connect(&m_desktop, &DesktopNotifications::closed, this, &RunNotification::closed);
    m_desktop.askCapabilities([this](std::optional<QStringList> capabilities) {
        m_capabilities = std::move(capabilities);
        m_capabilitiesKnown = true;
        showEndWhenReady();
    });
}

void RunNotification::runStarted() {
    m_sinceStart.start();
    if (m_desktop.hasBus())
        m_progressTicks.start();
}

void RunNotification::pictureStarted(int position, const QString& source, int count) {
    m_position = position;
    m_count = count;
    m_current = source;
    m_progressChanged = true;
}

void RunNotification::pictureFinished(const PictureResult& result) {
    ++m_done;
    m_progressChanged = true;
    if (result.converted)
        m_iconFolders << folderOf(result.icon);
}

void RunNotification::showProgress() {
    // One notice on its way at a time: the next tick sends what is new by then.
    if (m_end || !m_progressChanged || m_noticesOnTheirWay > 0 ||
        m_sinceStart.elapsed() < kProgressAfterMs || m_count <= 0)
        return;
    m_progressChanged = false;
    DesktopNotifications::Notice notice;
    notice.summary = tr("Making icons");
    notice.body = tr("%1 of %2: %3").arg(m_position).arg(m_count).arg(nameOf(m_current));
    notice.hints = hintsWith(0);
    notice.hints.insert(QStringLiteral("value"), int(qint64(m_done) * 100 / m_count));
    // Gone once replaced by the end, and kept out of the server's list of past notifications.
    notice.hints.insert(QStringLiteral("transient"), true);
    notice.replaces = m_progressId;
    ++m_noticesOnTheirWay;
    m_desktop.show(notice, serverHas(QStringLiteral("body-markup")), [this](unsigned id) {
        --m_noticesOnTheirWay;
        if (id != 0)
            m_progressId = id;
        else // the server is gone or will not show it: no more tries until the end
            m_progressTicks.stop();
        showEndWhenReady();
    });
}

void RunNotification::runEnded(const RunReport& report) {
    const int failed = report.pictures - report.converted;
    QString summary = tr("Icons made");
    if (report.converted == 0)
        summary = tr("No icons made");
    else if (failed > 0 || report.stopped)
        summary = tr("Some icons could not be made");
    QString counts = report.converted == 1 ? tr("%n icon made", nullptr, report.converted)
                                           : tr("%n icons made", nullptr, report.converted);
    if (failed > 0)
        counts = tr("%1, %2").arg(counts, tr("%n failed", nullptr, failed));
    QStringList lines{counts};
    if (!report.converterProblem.isEmpty())
        lines << report.converterProblem;
    for (qsizetype i = 0; i < report.failures.size() && i < kFailuresNamed; ++i)
        lines << tr("%1: %2").arg(nameOf(report.failures.at(i).source),
                                  report.failures.at(i).reason);
    if (report.failures.size() > kFailuresNamed)
        lines << tr("and %n more", nullptr, int(report.failures.size()) - kFailuresNamed);
    m_folderToOpen = commonFolder(m_iconFolders);
    end(summary, lines.join(QLatin1Char('\n')));
}

void RunNotification::runRefused(const QString& why) {
    end(tr("No icons made"), why);
}

void RunNotification::end(const QString& summary, const QString& body) {
    m_progressTicks.stop();
    DesktopNotifications::Notice notice;
    notice.summary = summary;
    notice.body = body;
    notice.hints = hintsWith(1);
    m_end = notice;
    showEndWhenReady();
}

void RunNotification::showEndWhenReady() {
    if (!m_end || m_endShown || !m_capabilitiesKnown || m_noticesOnTheirWay > 0)
        return;
    m_endShown = true;
    if (!m_desktop.hasBus() || !m_capabilities) {
        finish();
        return;
    }
    const bool offersFolder = !m_folderToOpen.isEmpty() && serverHas(QStringLiteral("actions"));
    if (offersFolder)
        m_end->actions = QStringList{kOpenFolder, tr("Open Folder")};
    m_end->replaces = m_progressId;
    m_desktop.show(*m_end, serverHas(QStringLiteral("body-markup")),
                   [this, offersFolder](unsigned id) {
                       m_endId = id;
                       if (id != 0 && offersFolder)
                           m_answerWait.start();
                       else
                           finish();
                   });
}

void RunNotification::actionInvoked(unsigned id, const QString& key) {
    if (m_endId == 0 || id != m_endId || key != kOpenFolder || m_finished)
        return;
    m_answerWait.stop();
    m_desktop.showFolder(m_folderToOpen, [this] { finish(); });
}

void RunNotification::closed(unsigned id) {
    // Only once the end is shown: replacing the progress may close it under the same id.
    if (m_endId != 0 && id == m_endId && m_answerWait.isActive())
        finish();
}

void RunNotification::finish() {
    if (m_finished)
        return;
    m_finished = true;
    m_answerWait.stop();
    // Told from the event loop, which the caller may not have entered yet.
    QTimer::singleShot(0, this, [this] {
        if (m_whenFinished)
            m_whenFinished();
    });
}

bool RunNotification::serverHas(const QString& capability) const {
    return m_capabilities && m_capabilities->contains(capability);
}
