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
#include <QPointer>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace {
// A quick search shows nothing: a flash of text in the bar would only be noise.
constexpr qint64 kShowProgressAfterMs = 500;

// Counts every cancelFolderWalks(); work is cancelled once the count moved since it began.
quint64 g_walkCancels = 0;
// The walks the next cancelFolderWalks() ends (those gone meanwhile read as null).
std::vector<QPointer<FolderWalk>> g_cancellableWalks;

// The search's count on the progress display, shown once the search has taken a while, and
// the display put back as it was found at the end.
class SearchProgress {
public:
    explicit SearchProgress(ProgressDisplay* display) : m_display(display) { m_running.start(); }
    SearchProgress(const SearchProgress&) = delete;
    SearchProgress& operator=(const SearchProgress&) = delete;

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

QString promptText() {
    return QCoreApplication::translate("AddFolder", "Enter file extension to load:") +
           QStringLiteral("\r\r") +
           QCoreApplication::translate(
               "AddFolder",
               "(* for all files, txt for all txt files, doc for all doc files, etc.)");
}
QString pickerTitle() {
    return QCoreApplication::translate("AddFolder", "Please select folder:");
}

// A search under way: what its end needs.
struct Search {
    Search(Dialogs& shownTo, const QString& handlerTag, BusyState& owner, FileListModel& into,
           ProgressDisplay* display, std::function<void()> whenDone)
        : dialogs(shownTo), tag(handlerTag), busy(owner), list(into), shown(display),
          finished(std::move(whenDone)) {}
    Dialogs& dialogs;
    const QString tag;
    BusyState& busy;
    FileListModel& list;
    bool busyBefore = false;
    SearchProgress shown;
    QStringList pictures;
    const std::function<void()> finished;
};

// The search's last statements, under a trap of the handler's tag. A cancelled walk still hands
// over what it found: nothing found is lost, and Clear List is one click away.
void endSearch(Search& search) {
    search.shown.restore();
    ErrorTrap trap(search.dialogs, search.tag);
    trap.at(132, [&] { search.list.appendPaths(search.pictures); });
    trap.at(136, [&] { search.busy.setBusy(search.busyBefore); });
    if (search.finished)
        search.finished();
}
} // namespace

void cancelFolderWalks() {
    ++g_walkCancels;
    for (const QPointer<FolderWalk>& walk : std::exchange(g_cancellableWalks, {}))
        if (walk)
            walk->cancel();
}

void endWithFolderWalks(FolderWalk* walk) {
    g_cancellableWalks.erase(std::remove_if(g_cancellableWalks.begin(), g_cancellableWalks.end(),
                                            [](const QPointer<FolderWalk>& w) { return !w; }),
                             g_cancellableWalks.end());
    g_cancellableWalks.emplace_back(walk);
}

std::function<bool()> folderWalkCancelCheck() {
    const quint64 cancelsBefore = g_walkCancels;
    return [cancelsBefore] { return g_walkCancels != cancelsBefore; };
}

void addAllPicturesInFolder(Dialogs& dialogs, const QString& tag, BusyState& busy,
                            FileListModel& list, ProgressDisplay* progress,
                            const std::function<void()>& finished, const PictureSearch& search) {
    const PictureSearch makeWalk =
        search ? search
               : PictureSearch([](const QStringList& starts, const QString& pattern,
                                  Dialogs& shownTo, QObject* parent) {
                     return new FolderWalk(starts, pattern, shownTo, parent);
                 });
    ErrorTrap trap(dialogs, tag);
    QString extension;
    trap.at(100, [&] {
        extension = dialogs.inputBox(promptText(), Dialogs::applicationTitle(),
                                     Settings::get(Settings::Keys::Extension));
    });
    trap.at(100, [&] {
        if (!extension.isEmpty())
            Settings::set(Settings::Keys::Extension, extension);
    });
    const auto done = [&] {
        if (finished)
            finished();
    };
    if (trap.test(102, [&] { return extension.isEmpty(); }))
        return done();

    QString chosen;
    trap.at(104, [&] {
        chosen = browseForFolder(dialogs, pickerTitle(), Settings::get(Settings::Keys::LastFolder));
    });
    if (trap.test(106, [&] { return chosen.isEmpty(); }))
        return done();
    trap.at(334, [&] { Settings::set(Settings::Keys::LastFolder, chosen); });

    auto state = std::make_shared<Search>(dialogs, tag, busy, list, progress, finished);
    // The window may be busy already (a conversion waiting for its converter): it is put back
    // as it was found, so that the conversion stays busy after this.
    state->busyBefore = busy.isBusy();
    trap.at(112, [&] { busy.setBusy(true); });
    // The walk lists each folder's files as it reads the folder, from the event loop; the list may
    // change meanwhile, and the pictures are appended at its end.
    FolderWalk* walk = nullptr;
    trap.at(116,
            [&] { walk = makeWalk({chosen}, QStringLiteral("*.") + extension, dialogs, &list); });
    if (!walk)
        return endSearch(*state);
    QObject::connect(
        walk, &FolderWalk::folderListed, walk,
        [state](const QString&, const QStringList& files) { state->pictures += files; });
    QObject::connect(walk, &FolderWalk::progress, walk,
                     [state](int foldersRead, int picturesFound) {
                         state->shown.update(foldersRead, picturesFound);
                     });
    QObject::connect(walk, &FolderWalk::finished, walk, [state, walk] {
        walk->deleteLater();
        endSearch(*state);
    });
    endWithFolderWalks(walk);
    walk->start();
}
