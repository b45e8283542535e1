/*
 * Builds the search progress line, translated under FolderSearch, from the folder and picture
 * counts.
 */
#include "SearchProgressText.h"

#include <QCoreApplication>

QString searchProgressText(int foldersRead, int picturesFound) {
    return QCoreApplication::translate("FolderSearch", "Searching: %1 folders, %2 pictures found")
        .arg(foldersRead)
        .arg(picturesFound);
}
