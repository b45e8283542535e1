#include "FolderBrowser.h"

#include "platform/Dialogs.h"
#include "platform/PathBytes.h"

QString browseForFolder(Dialogs& dialogs, const QString& title, const QString& preselect) {
    // The picker's own parent is the window, so it needs no owner of its own here.
    return pathFromQtName(dialogs.browseForFolder(nullptr, title, preselect));
}
