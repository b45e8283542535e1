#include "AddFolder.h"

#include "FileListModel.h"
#include "fs/FolderWalk.h"
#include "platform/Dialogs.h"
#include "platform/ErrorTrap.h"
#include "platform/FolderBrowser.h"
#include "platform/MousePointer.h"
#include "platform/ProgressDisplay.h"
#include "settings/Settings.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace {
// A quick search shows nothing: a flash of text in the bar would only be noise.
constexpr qint64 kShowProgressAfterMs = 500;

// Counts every cancelFolderWalks(); a walk is cancelled once the count moved since it began.
quint64 g_walkCancels = 0;

// The search's count on the progress display, shown once the search has taken a while, and
// the display put back as it was found at the end.
class SearchProgress {
public:
    explicit SearchProgress(ProgressDisplay* display) : m_display(display) { m_running.start(); }
    ~SearchProgress() { restore(); }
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
} // namespace

void cancelFolderWalks() {
    ++g_walkCancels;
}

std::function<bool()> folderWalkCancelCheck() {
    const quint64 cancelsBefore = g_walkCancels;
    return [cancelsBefore] { return g_walkCancels != cancelsBefore; };
}

QString searchProgressText(int foldersRead, int picturesFound) {
    return QCoreApplication::translate("AddFolder", "Searching: %1 folders, %2 pictures found")
        .arg(foldersRead)
        .arg(picturesFound);
}

void AddAllFilesInFolder(Dialogs& dialogs, const QString& tag, MousePointerOwner& pointer,
                         FileListModel& list) {
    AddAllFilesInFolder(dialogs, tag, pointer, list, nullptr, {});
}

void AddAllFilesInFolder(Dialogs& dialogs, const QString& tag, MousePointerOwner& pointer,
                         FileListModel& list, ProgressDisplay& progress) {
    AddAllFilesInFolder(dialogs, tag, pointer, list, &progress, {});
}

void AddAllFilesInFolder(Dialogs& dialogs, const QString& tag, MousePointerOwner& pointer,
                         FileListModel& list, ProgressDisplay* progress,
                         const PictureSearch& search) {
    const PictureSearch searchTree =
        search ? search
               : PictureSearch([](const QStringList& starts, const QString& pattern,
                                  Dialogs& shownTo, const WalkWatch& watch) {
                     return picturesInTree(starts, pattern, shownTo, watch);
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
    if (trap.test(102, [&] { return extension.isEmpty(); }))
        return;

    QString chosen;
    trap.at(104, [&] {
        chosen = BrowseForFolder(dialogs, pickerTitle(), Settings::get(Settings::Keys::LastFolder));
    });
    if (trap.test(106, [&] { return chosen.isEmpty(); }))
        return;
    trap.at(334, [&] { Settings::set(Settings::Keys::LastFolder, chosen); }); // 333, 334

    // The pointer may be busy already (a conversion waiting for its converter): it is put back
    // as it was found, so that the conversion stays busy after this.
    const int pointerBefore = pointer.mousePointer();
    trap.at(112, [&] { pointer.setMousePointer(PointerCode::Busy); });
    // 114 to 130: the walk lists each folder's files as it reads the folder. A cancelled walk
    // still hands over what it found: nothing found is lost, and Clear List is one click away.
    SearchProgress shown(progress);
    WalkWatch watch;
    watch.cancelled = folderWalkCancelCheck();
    watch.progress = [&shown](int foldersRead, int picturesFound) {
        shown.update(foldersRead, picturesFound);
    };
    QStringList pictures;
    trap.at(116, [&] {
        pictures = searchTree({chosen}, QStringLiteral("*.") + extension, dialogs, watch);
    });
    shown.restore();
    trap.at(132, [&] { list.appendPaths(pictures); });
    trap.at(136, [&] { pointer.setMousePointer(pointerBefore); });
}
