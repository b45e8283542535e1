#include "ConversionRun.h"

#include "DesignedNames.h"
#include "RunDisplay.h"
#include "RunReportText.h"
#include "convert/ConversionEngine.h"
#include "filelist/FileListModel.h"
#include "fs/Attributes.h"
#include "fs/PathHelpers.h"
#include "platform/Dialogs.h"
#include "platform/ErrorTrap.h"
#include "platform/PathBytes.h"

#include <QCoreApplication>

using DesignedNames::StartStep;
using DesignedNames::statementOf;

ConversionRun::ConversionRun(Window window, QObject* parent)
    : Job(parent), m_window(std::move(window)),
      m_trap(std::make_unique<ErrorTrap>(
          m_window.dialogs, DesignedNames::handlerTag(DesignedNames::Handler::kStartOrStop))) {}

ConversionRun::~ConversionRun() {
    // A pass still going ends with the run.
    delete m_engine;
}

void ConversionRun::doStart() {
    m_folderOffered = false;
    startPass();
}

void ConversionRun::doCancel() {
    if (m_engine)
        m_engine->stop();
}

void ConversionRun::startPass() {
    m_iconFolders.clear();
    const RunOptions options = m_window.options();
    m_engine = new ConversionEngine(m_window.input, m_window.converter(options), options, this);
    // The display takes each signal before the run passes it on, so that the bar already names
    // a picture when the window tells that it started.
    new RunDisplay(*m_engine, *m_trap, m_window.progress, m_window.busy);
    connect(m_engine, &ConversionEngine::pictureStarted, this,
            [this](int position, const QString& source, int count) {
                emit pictureStarted(position, source);
                emit progress(position, count);
            });
    connect(m_engine, &ConversionEngine::pictureFinished, this, &ConversionRun::markEntry);
    connect(m_engine, &ConversionEngine::finished, this, &ConversionRun::endPass);
    emit passStarted();
    m_engine->start();
}

void ConversionRun::endPass(const RunReport& report) {
    emit passEnded();
    m_engine->deleteLater();
    m_engine = nullptr;
    m_report = report;
    bool answered = false; // the user declined, or was told why the folder cannot be made
    const QString folder = m_window.input.saveRule().folder;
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
        showOutcome(report);
    // The handler's last statement marks the run as over; here that is the job's end.
    m_trap->at(statementOf(StartStep::EndRun), [&] { finish(); });
}

// The run's texts keep the context they were first translated in, the run controller's.
bool ConversionRun::offerToCreateFolder(const QString& folder) {
    Dialogs& dialogs = m_window.dialogs;
    Dialogs::Choice question;
    question.text =
        QCoreApplication::translate("RunController", "The folder %1 does not exist. Create it?")
            .arg(displayPath(folder));
    question.title = Dialogs::applicationTitle();
    question.buttons = QStringList{QCoreApplication::translate("RunController", "Create"),
                                   QCoreApplication::translate("RunController", "Cancel")};
    question.cancel = 1;
    if (dialogs.choose(question) != 0)
        return false;
    const QString why = makeFolderWithParents(folder);
    if (why.isEmpty())
        return true;
    dialogs.messageBox(
        QCoreApplication::translate("RunController", "The folder %1 cannot be created: %2")
            .arg(displayPath(folder), why),
        Dialogs::applicationTitle(), Dialogs::Buttons::Ok, Dialogs::Icon::Warning);
    return false;
}

void ConversionRun::showOutcome(const RunReport& report) {
    Dialogs& dialogs = m_window.dialogs;
    ErrorTrap& trap = *m_trap;
    switch (report.end) {
    case RunReport::End::NoFiles:
        trap.at(statementOf(StartStep::TellNoFiles),
                [&] { dialogs.inform(QStringLiteral("No files added.")); });
        return;
    case RunReport::End::BadSize:
        // Nothing was touched: the list stays as it is, and the box says what to type instead.
        dialogs.messageBox(unusableSizeText(report.badSize), Dialogs::applicationTitle(),
                           Dialogs::Buttons::Ok, Dialogs::Icon::Warning);
        return;
    case RunReport::End::FolderMissing:
        trap.at(statementOf(StartStep::TellFolderMissing), [&] {
            dialogs.inform(QStringLiteral("Folder does not exist. Please select another folder."));
        });
        return;
    case RunReport::End::Ran:
        break;
    }
    trap.at(statementOf(StartStep::ShowReport), [&] {
        const bool plain = isPlainlyDone(report);
        const QString text = finalBoxText(report);
        const QString details = plain ? QString() : reportDetails(report);
        const QString folder = iconFolder();
        if (folder.isEmpty()) {
            if (plain)
                dialogs.inform(text);
            else
                dialogs.warnWithDetails(text, details);
            return;
        }
        // The icons are all in one place: the next thing the user wants is to see them.
        Dialogs::Choice box;
        box.text = text;
        box.title = Dialogs::applicationTitle();
        box.icon = plain ? Dialogs::Icon::None : Dialogs::Icon::Warning;
        box.buttons = QStringList{QCoreApplication::translate("RunController", "OK"),
                                  QCoreApplication::translate("RunController", "Open Folder")};
        box.cancel = 0;
        box.details = details;
        if (dialogs.choose(box) == 1)
            dialogs.openFolder(folder);
    });
}

QString ConversionRun::iconFolder() const {
    return m_iconFolders.size() == 1 ? *m_iconFolders.cbegin() : QString();
}

void ConversionRun::markEntry(const PictureResult& result) {
    if (result.converted) {
        QString folder = folderPart(result.icon);
        if (folder.size() > 1)
            folder.chop(1); // the folder itself, not its trailing separator
        m_iconFolders.insert(folder);
    }
    // A busy list neither shrinks nor reorders, but only the picture itself takes its mark.
    FileListModel& list = m_window.list;
    if (result.position < 1 || result.position > list.count() ||
        list.text(result.position) != result.source)
        return;
    list.setOutcome(result.position,
                    result.converted ? FileListModel::Outcome::Converted
                                     : FileListModel::Outcome::Failed,
                    result.converted ? result.warning : result.reason);
}
