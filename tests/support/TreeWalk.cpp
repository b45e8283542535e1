/*
 * Collects every file a folder walk reports, in walk order, with the designed walk steps; the walk
 * runs to its end before this returns.
 */
#include "TreeWalk.h"

#include "app/DesignedNames.h"
#include "fs/FolderWalk.h"

QStringList picturesInTree(const QStringList& startFolders, const QString& pattern,
                           Dialogs& dialogs) {
    QStringList pictures;
    walkFolderTrees(startFolders, pattern, dialogs, DesignedNames::folderWalkSteps(),
                    [&](const QString&, const QStringList& files) { pictures += files; });
    return pictures;
}
