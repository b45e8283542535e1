#include "ShellFolders.h"

#include "platform/Environment.h"
#include "platform/RuntimeError.h"

#include <QCoreApplication>

QString specialFolderPath(const Environment& environment, int folderId) {
    return folderId == 0 && environment.desktopFolder ? environment.desktopFolder() : QString();
}

QString desktopFolderPath(const Environment& environment) {
    const QString desktop = specialFolderPath(environment, 0);
    if (desktop.isEmpty())
        raiseError(ErrorNumber::InvalidArgument,
                   QCoreApplication::translate("ShellFolders",
                                               "Invalid procedure call or argument: "
                                               "the desktop folder cannot be found"));
    return desktop + QLatin1Char('/');
}
