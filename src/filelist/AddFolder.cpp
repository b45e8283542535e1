#include "AddFolder.h"

#include "BusyState.h"

#include "FileListModel.h"
#include "SearchProgressText.h"
#include "fs/FolderWalk.h"
#include "platform/Dialogs.h"
#include "platform/ErrorTrap.h"
#include "platform/FolderBrowser.h"
#include "platform/ProgressDisplay.h"
#include "settings/Settings.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <memory>
#include <utility>

namespace {
// A quick search shows nothing: a flash of text in the bar would only be noise.
constexpr qint64 kShowProgressAfterMs = 500;

QString promptText() {
    return FolderSearch::tr("Enter file extension to load:") + QStringLiteral("\r\r") +
           FolderSearch::tr(
               "(* for all files, txt for all txt files, doc for all doc files, etc.)");
}
QString pickerTitle() {
    return FolderSearch::tr("Please select folder:");
}
} // namespace

// The search's count on the progress display, shown once the search has taken a while, and
// the display put back as it was found at the end.
class FolderSearch::ShownCount {
public:
    explicit ShownCount(ProgressDisplay* display) : m_display(display) { m_running.start(); }
    ShownCount(const ShownCount&) = delete;
    ShownCount& operator=(const ShownCount&) = delete;

    void update(int foldersRead, int picturesFound) {
        if (!m_display || !m_running.hasExpired(kShowProgressAfterMs))
            return;
        if (!m_shown) {
            m_shown = true;
            m_textBefore = m_display->text();
            m_valueBefore = m_display->realValue();
            m_display->setValue(0); // how much is left to search nobody knows
        }
        m_text = searchProgressText(foldersRead, picturesFound);
        m_display->setText(m_text);
    }

    void restore() {
        // A conversion started meanwhile writes its own text, which is left alone.
        if (m_shown && m_display->text() == m_text) {
            m_display->setText(m_textBefore);
            m_display->setValue(m_valueBefore);
        }
        m_shown = false;
    }

private:
    ProgressDisplay* m_display;
    QElapsedTimer m_running;
    bool m_shown = false;
    QString m_text;
    QString m_textBefore;
    double m_valueBefore = 0;
};

FolderSearch::FolderSearch(Dialogs& dialogs, FolderSearchNumbers numbers, BusyState& busy,
                           FileListModel& list, ProgressDisplay* progress, QObject* parent)
    : Job(parent), m_dialogs(dialogs), m_numbers(std::move(numbers)), m_busy(busy), m_list(list),
      m_shown(std::make_unique<ShownCount>(progress)),
      m_makeWalk([](const QStringList& starts, const QString& pattern, Dialogs& shownTo,
                    const StepNumbers<WalkStep>& walkNumbers, QObject* walkParent) {
          return new FolderWalk(starts, pattern, shownTo, walkNumbers, walkParent);
      }) {}

FolderSearch::~FolderSearch() = default;

void FolderSearch::doStart() {
    using Step = AddFolderStep;
    StepTrap<Step> trap(m_dialogs, m_numbers.search);
    QString extension;
    trap.at(Step::AskExtension, [&] {
        extension = m_dialogs.inputBox(promptText(), Dialogs::applicationTitle(),
                                       Settings::get(Settings::Keys::Extension));
    });
    trap.at(Step::RememberExtension, [&] {
        if (!extension.isEmpty())
            Settings::set(Settings::Keys::Extension, extension);
    });
    if (trap.test(Step::CheckExtension, [&] { return extension.isEmpty(); }))
        return finish();

    QString chosen;
    trap.at(Step::AskFolder, [&] {
        chosen =
            browseForFolder(m_dialogs, pickerTitle(), Settings::get(Settings::Keys::LastFolder));
    });
    if (trap.test(Step::CheckFolder, [&] { return chosen.isEmpty(); }))
        return finish();
    trap.at(Step::RememberFolder, [&] { Settings::set(Settings::Keys::LastFolder, chosen); });

    // The window may be busy already (a conversion waiting for its converter): it is put back
    // as it was found, so that the conversion stays busy after this.
    m_busyBefore = m_busy.isBusy();
    trap.at(Step::MarkBusy, [&] { m_busy.setBusy(true); });
    // The walk lists each folder's files as it reads the folder, from the event loop; the list may
    // change meanwhile, and the pictures are appended at its end.
    trap.at(Step::StartWalk, [&] {
        m_walk =
            m_makeWalk({chosen}, QStringLiteral("*.") + extension, m_dialogs, m_numbers.walk, this);
    });
    if (!m_walk)
        return end();
    connect(m_walk, &FolderWalk::folderListed, this,
            [this](const QString&, const QStringList& files) { m_pictures += files; });
    connect(m_walk, &FolderWalk::progress, this, [this](int foldersRead) {
        m_shown->update(foldersRead, int(m_pictures.size()));
        emit progress(foldersRead, 0);
    });
    connect(m_walk, &FolderWalk::finished, this, [this] {
        m_walk->deleteLater();
        m_walk = nullptr;
        end();
    });
    m_walk->start();
}

void FolderSearch::doCancel() {
    if (m_walk)
        m_walk->cancel();
}

// The search's last statements. A cancelled walk still hands over what it found: nothing found
// is lost, and Clear List is one click away.
void FolderSearch::end() {
    m_shown->restore();
    StepTrap<AddFolderStep> trap(m_dialogs, m_numbers.search);
    trap.at(AddFolderStep::ListFound, [&] { m_list.appendPaths(m_pictures); });
    trap.at(AddFolderStep::PutBusyBack, [&] { m_busy.setBusy(m_busyBefore); });
    finish();
}
