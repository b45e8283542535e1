#include "AddFolder.h"

#include "FileListModel.h"
#include "fs/FolderBrowser.h"
#include "fs/FolderWalk.h"
#include "platform/Dialogs.h"
#include "platform/ErrorTrap.h"
#include "platform/MousePointer.h"
#include "settings/Settings.h"

#include <QCoreApplication>

namespace {
QString promptText() {
    return QCoreApplication::translate("AddFolder", "Enter file extension to load:") +
           QStringLiteral("\r\r") +
           QCoreApplication::translate(
               "AddFolder", "(* for all files, txt for all txt files, doc for all doc files, etc.)");
}
QString pickerTitle() {
    return QCoreApplication::translate("AddFolder", "Please select folder:");
}
} // namespace

void AddAllFilesInFolder(Dialogs& dialogs, const QString& tag, MousePointerOwner& pointer,
                         FileListModel& list) {
    AddAllFilesInFolder(dialogs, tag, pointer, list, picturesInTree);
}

void AddAllFilesInFolder(Dialogs& dialogs, const QString& tag, MousePointerOwner& pointer,
                         FileListModel& list, const PictureSearch& search) {
    ErrorTrap trap(dialogs, tag);
    QString extension;
    trap.at(100, [&] {
        extension = dialogs.inputBox(promptText(), Dialogs::applicationTitle(), Settings::extension());
    });
    trap.at(100, [&] {
        if (!extension.isEmpty())
            Settings::setExtension(extension);
    });
    if (trap.test(102, [&] { return extension.isEmpty(); }))
        return;

    QString chosen;
    trap.at(104,
            [&] { chosen = BrowseForFolder(dialogs, pickerTitle(), Settings::lastAddedFolder()); });
    if (trap.test(106, [&] { return chosen.isEmpty(); }))
        return;
    trap.at(334, [&] { Settings::setLastAddedFolder(chosen); }); // 333, 334

    // The pointer may be busy already (a conversion waiting for its converter): it is put back
    // as it was found, so that the conversion stays busy after this.
    const int pointerBefore = pointer.mousePointer();
    trap.at(112, [&] { pointer.setMousePointer(PointerCode::Busy); });
    // 114 to 130: the walk lists each folder's files as it reads the folder.
    QStringList pictures;
    trap.at(116, [&] { pictures = search({chosen}, QStringLiteral("*.") + extension, dialogs); });
    trap.at(132, [&] { list.appendPaths(pictures); });
    trap.at(136, [&] { pointer.setMousePointer(pointerBefore); });
}
