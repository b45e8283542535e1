/*
 * Runs the dialogs' folder picker and strips trailing slashes, keeping a lone "/".
 */
#include "FolderBrowser.h"

#include "platform/Dialogs.h"

QString BrowseForFolder(Dialogs& dialogs, QWidget* owner, const QString& title,
                        const QString& preselect) {
    QString chosen = dialogs.browseForFolder(owner, title, preselect);
    // For example, "/a//" becomes "/a", while "/" stays as it is.
    while (chosen.size() > 1 && chosen.endsWith(QLatin1Char('/')))
        chosen.chop(1);
    return chosen;
}
