#include "ShellFolders.h"

#include "platform/Environment.h"
#include "platform/RuntimeError.h"

#include <QCoreApplication>

QString GetSpecialFolderPath(const Environment& environment, int folderId) {
    return folderId == 0 && environment.desktopFolder ? environment.desktopFolder() : QString();
}

QString DesktopFolderPath(const Environment& environment) {
    const QString desktop = GetSpecialFolderPath(environment, 0);
    if (desktop.isEmpty())
        raiseError(ErrorNumber::InvalidArgument,
                   QCoreApplication::translate("ShellFolders",
                                               "Invalid procedure call or argument: "
                                               "the desktop folder cannot be found"));
    return desktop + QLatin1Char('/');
}
