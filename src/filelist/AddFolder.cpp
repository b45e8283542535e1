#include "AddFolder.h"

#include "FileListModel.h"
#include "platform/ErrorTrap.h"
#include "convert/PathHelpers.h"
#include "fs/Attributes.h"
#include "fs/FileListing.h"
#include "fs/FolderBrowser.h"
#include "fs/FolderWalk.h"
#include "platform/Dialogs.h"
#include "platform/MousePointer.h"
#include "settings/Settings.h"

namespace {
const QString kTag = QStringLiteral("in Quillon2021/08/31.Form1.PushButton4_Click ");
const QString kPrompt =
    QStringLiteral("Enter file extension to load:") + QStringLiteral("\r\r") +
    QStringLiteral("(* for all files, txt for all txt files, doc for all doc files, etc.)");
const QString kPickerTitle = QStringLiteral("Please select folder:");
constexpr int kHiddenArchive = FileAttribute::Hidden | FileAttribute::Archive; // 34

bool isListable(const QString& path) {
    const PathStatus status = lookUpPath(path);
    return status.isRegularFile && status.attributes != kHiddenArchive;
}
} // namespace

QStringList folderFilesToList(const QString& folder, const QStringList& names) {
    QStringList paths;
    for (const QString& name : names) {
        if (name.startsWith(QLatin1Char('~')))
            continue;
        const QString path = folder + QLatin1Char('/') + name;
        if (isListable(path))
            paths << NormalizeBackslashes(path);
    }
    return paths;
}

void AddAllFilesInFolder(Dialogs& dialogs, QWidget* owner, MousePointerOwner& pointer,
                         FileListModel& list) {
    AddAllFilesInFolder(dialogs, owner, pointer, list, GetSubDirectories2016);
}

void AddAllFilesInFolder(Dialogs& dialogs, QWidget* owner, MousePointerOwner& pointer,
                         FileListModel& list, const FolderWalker& walk) {
    ErrorTrap trap(dialogs, kTag);
    QString extension;
    trap.at(100, [&] {
        extension = dialogs.inputBox(kPrompt, Dialogs::applicationTitle(),
                                     Settings::read(Settings::Keys::Extension));
    });
    trap.at(100, [&] {
        if (!extension.isEmpty())
            Settings::write(Settings::Keys::Extension, extension);
    });
    if (trap.test(102, [&] { return extension.isEmpty(); }))
        return;

    QString chosen;
    trap.at(104, [&] {
        chosen = BrowseForFolder(dialogs, owner, kPickerTitle,
                                 Settings::read(Settings::Keys::LastFolder));
    });
    if (trap.test(106, [&] { return chosen.isEmpty(); }))
        return;
    trap.at(334, [&] { Settings::write(Settings::Keys::LastFolder, chosen); }); // 333, 334

    trap.at(112, [&] { pointer.setMousePointer(PointerCode::Busy); });
    QStringList folders;
    trap.at(114, [&] { folders = QStringList{chosen + QLatin1Char('/')}; });
    trap.at(116, [&] { walk(folders, true, dialogs); });

    // No yields from here to the end: the list of one folder goes in as one batch.
    const QString pattern = QStringLiteral("*.") + extension;
    for (const QString& entry : std::as_const(folders)) { // 118
        QString folder;
        QStringList names;
        QStringList paths;
        trap.at(120, [&] { folder = entry.chopped(1); });
        trap.at(122, [&] { names = GetFilesInFolder(folder, pattern); });
        trap.at(124, [&] { paths = folderFilesToList(folder, names); }); // 124 to 130
        trap.at(132, [&] { list.appendPaths(paths); });
    }
    trap.at(136, [&] { pointer.setMousePointer(PointerCode::Default); });
}
