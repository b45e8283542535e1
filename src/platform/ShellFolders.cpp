#include "ShellFolders.h"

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

QString& programFolderOverride() {
    static QString folder;
    return folder;
}
} // namespace

QString GetSpecialFolderPath(int folderId) { return resolver()(folderId); }

void setSpecialFolderResolver(std::function<QString(int)> r) {
    resolver() = r ? std::move(r) : defaultResolver;
}

QString programFolder() {
    if (!programFolderOverride().isEmpty())
        return programFolderOverride();
    // applicationDirPath() already resolves /proc/self/exe, so a link in bin/ leads here to
    // the real folder with the program's Samples beside it.
    return QFileInfo(QCoreApplication::applicationDirPath()).canonicalFilePath();
}

void setProgramFolderForTesting(const QString& folder) { programFolderOverride() = folder; }
