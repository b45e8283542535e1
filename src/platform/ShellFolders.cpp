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
} // namespace

QString GetSpecialFolderPath(int folderId) { return resolver()(folderId); }

void setSpecialFolderResolver(std::function<QString(int)> r) {
    resolver() = r ? std::move(r) : defaultResolver;
}
