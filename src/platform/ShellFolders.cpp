/*
 * Resolves folders from the Environment's callbacks. Only folder number 0 resolves, through
 * desktopFolder when that callback is set, and desktopFolderPath turns an empty result into error
 * 5 before appending a slash.
 */
#include "ShellFolders.h"

#include "platform/Environment.h"
#include "platform/RuntimeError.h"

#include <QCoreApplication>

namespace {
// The words said here, under one name for translation.
class ShellFolders {
    Q_DECLARE_TR_FUNCTIONS(ShellFolders)
};
} // namespace

QString specialFolderPath(const Environment& environment, int folderId) {
    // An unset callback gives "" without any call.
    return folderId == 0 && environment.desktopFolder ? environment.desktopFolder() : QString();
}

QString desktopFolderPath(const Environment& environment) {
    const QString desktop = specialFolderPath(environment, 0);
    if (desktop.isEmpty())
        raiseError(ErrorNumber::InvalidArgument,
                   ShellFolders::tr("Invalid procedure call or argument: "
                                    "the desktop folder cannot be found"));
    return desktop + QLatin1Char('/');
}
