#include "ShellFolders.h"

#include "platform/RuntimeError.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
QString defaultResolver(int folderId) {
    if (folderId != 0)
        return {};
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

std::function<QString(int)>& resolver() {
    static std::function<QString(int)> r = defaultResolver;
    return r;
}
} // namespace

QString GetSpecialFolderPath(int folderId) {
    return resolver()(folderId);
}

void setSpecialFolderResolver(std::function<QString(int)> r) {
    resolver() = r ? std::move(r) : defaultResolver;
}

QString DesktopFolderPath() {
    const QString desktop = GetSpecialFolderPath(0);
    if (desktop.isEmpty())
        raiseError(ErrorNumber::InvalidArgument,
                   QCoreApplication::translate("Form1", "Invalid procedure call or argument: "
                                                        "the desktop folder cannot be found"));
    return desktop + QLatin1Char('/');
}
