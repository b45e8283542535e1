#include "ConverterTool.h"

#include "convert/PathHelpers.h"
#include "platform/RuntimeError.h"
#include "platform/ShellFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <exception>

#include <sys/stat.h>
#include <unistd.h>

namespace {
const QString kToolName = QStringLiteral("convert");

[[noreturn]] void folderUnusable(const QString& folder, const QString& why) {
    raiseError(ErrorNumber::PermissionDenied,
               QStringLiteral("The folder %1 is not used for the converter: %2.").arg(folder, why));
}

QString systemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

bool isExecutableFile(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}
} // namespace

QString FindConverter(const QString& programFolder) {
    const QString beside = programFolder + QLatin1Char('/') + kToolName;
    if (isExecutableFile(beside))
        return beside;
    for (const QString& name : {QStringLiteral("magick"), kToolName}) {
        const QString onPath = QStandardPaths::findExecutable(name);
        if (!onPath.isEmpty())
            return onPath;
    }
    return {};
}

QByteArray LoadConverterResource(const QString& programFolder) {
    const QString found = FindConverter(programFolder);
    if (found.isEmpty())
        raiseError(ErrorNumber::FileNotFound,
                   QStringLiteral("ImageMagick was not found: there is no \"convert\" beside the "
                                  "program and no \"magick\" or \"convert\" on the PATH. Please "
                                  "install ImageMagick."));
    QFile file(QFileInfo(found).canonicalFilePath());
    if (!file.open(QIODevice::ReadOnly))
        raiseError(
            ErrorNumber::PermissionDenied,
            QStringLiteral("The converter %1 cannot be read: %2").arg(found, file.errorString()));
    return file.readAll();
}

QString PrivateToolFolder() {
    const uid_t me = ::geteuid();
    const QString folder = QDir::tempPath() + QStringLiteral("/brindlewick-") + QString::number(me);
    const QByteArray name = QFile::encodeName(folder);
    if (::mkdir(name.constData(), 0700) == 0) {
        // The umask may have taken bits away; the owner needs all three.
        if (::chmod(name.constData(), 0700) != 0)
            folderUnusable(folder, systemError());
    } else if (errno != EEXIST) {
        folderUnusable(folder, QStringLiteral("it cannot be created (%1)").arg(systemError()));
    }
    // The folder is checked as it stands, never through a link: whoever could write into it
    // could choose the program this run starts.
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0)
        folderUnusable(folder, systemError());
    if (S_ISLNK(st.st_mode))
        folderUnusable(folder, QStringLiteral("it is a symbolic link"));
    if (!S_ISDIR(st.st_mode))
        folderUnusable(folder, QStringLiteral("it is not a folder"));
    if (st.st_uid != me)
        folderUnusable(folder, QStringLiteral("it belongs to another user"));
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        folderUnusable(folder, QStringLiteral("other users may write to it"));
    return folder;
}

QString ConverterPath() {
    return PrivateToolFolder() + QLatin1Char('/') + kToolName;
}

void WriteResourceFile(const QByteArray& bytes, const QString& path) {
    QCoreApplication::processEvents();
    if (FileIsPresent(path))
        return;
    // Written beside and renamed into place, so that an interrupted write never leaves a
    // truncated converter that a later run would take as present.
    QSaveFile file(path);
    const auto cannotWrite = [&] {
        raiseError(ErrorNumber::PermissionDenied, QStringLiteral("The converter cannot be "
                                                                 "written to %1: %2")
                                                      .arg(path, file.errorString()));
    };
    if (!file.open(QIODevice::WriteOnly))
        cannotWrite();
    file.write(bytes);
    if (!file.commit())
        cannotWrite();
    const auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    if (!QFile::setPermissions(path, ownerOnly)) {
        QFile::remove(path);
        raiseError(ErrorNumber::PermissionDenied,
                   QStringLiteral("The converter %1 cannot be made executable.").arg(path));
    }
}

void DeleteFileQuietly(const QString& path) {
    QCoreApplication::processEvents();
    try {
        if (!QFile::remove(path))
            ForceDeleteFile(path);
    } catch (const std::exception&) {
        // Nothing to report: a converter left behind is simply used by the next run.
    }
}

void ForceDeleteFile(const QString& path) {
    QFile file(path);
    if (!file.exists())
        raiseError(ErrorNumber::FileNotFound);
    file.setPermissions(file.permissions() | QFile::WriteOwner);
    if (!file.remove())
        raiseError(ErrorNumber::PermissionDenied,
                   QStringLiteral("%1 cannot be deleted: %2").arg(path, file.errorString()));
}
