/*
 * Finds the installed ImageMagick and checks it before a run. FindConverter looks beside the
 * program first and then on PATH, and CheckConverter turns a missing or unrunnable result into a
 * raised error.
 */
#include "ConverterTool.h"

#include "platform/RuntimeError.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
const QString kToolName = QStringLiteral("convert");

bool isExecutableFile(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}
} // namespace

QString FindConverter(const QString& programFolder) {
    const QString beside = programFolder + QLatin1Char('/') + kToolName;
    // An empty folder is skipped, so that "/convert" at the root is never taken for the program's
    // own.
    if (!programFolder.isEmpty() && isExecutableFile(beside))
        return beside;
    // "magick" is tried before "convert", so ImageMagick 7 wins when both are on PATH.
    for (const QString& name : {QStringLiteral("magick"), kToolName}) {
        const QString onPath = QStandardPaths::findExecutable(name);
        if (!onPath.isEmpty())
            return onPath;
    }
    return {};
}

void CheckConverter(const QString& program) {
    if (program.isEmpty() || !QFileInfo::exists(program))
        raiseError(ErrorNumber::FileNotFound,
                   QCoreApplication::translate(
                       "ConverterTool",
                       "ImageMagick was not found: there is no \"convert\" beside the program and "
                       "no \"magick\" or \"convert\" on the PATH. Please install ImageMagick."));
    // Reached when the path exists but is a folder or lacks execute permission.
    if (!isExecutableFile(program))
        raiseError(ErrorNumber::PermissionDenied,
                   QCoreApplication::translate("ConverterTool",
                                               "The converter %1 cannot be run: it is not an "
                                               "executable file.")
                       .arg(program));
}
