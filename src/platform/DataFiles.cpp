/*
 * Finds shipped data files and helper programs by probing candidate paths with stat on their raw
 * bytes, in a fixed order: beside the program first, then under the installation prefix or the XDG
 * data folders.
 */
#include "DataFiles.h"

#include "Environment.h"
#include "PathBytes.h"

#include <QDir>
#include <QStandardPaths>

#include <sys/stat.h>

namespace {
const QString kDataFolderName = QStringLiteral("brindlewick");

// Through the path's own bytes, so a program folder whose name is not UTF-8 still matches.
bool exists(const QString& path) {
    struct stat info {};
    return ::stat(pathToBytes(path).constData(), &info) == 0;
}
} // namespace

QString findDataFile(const Environment& environment, const QString& name) {
    QString beside = environment.programFolder + QLatin1Char('/') + name;
    if (exists(beside))
        return beside;
    for (const QString& folder : environment.dataFolders) {
        QString candidate = folder + QLatin1Char('/') + name;
        if (exists(candidate))
            return candidate;
    }
    // When nothing is found, the path beside the program is returned even though it does not
    // exist.
    return beside;
}

QStringList installedDataFolders(const QString& programFolder) {
    QStringList folders;
    if (!programFolder.isEmpty())
        folders << QDir::cleanPath(programFolder + QStringLiteral("/../share/") + kDataFolderName);
    for (const QString& data :
         QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        const QString folder = QDir::cleanPath(data + QLatin1Char('/') + kDataFolderName);
        // A standard data folder equal to the installation's share folder is listed only once.
        if (!folders.contains(folder))
            folders << folder;
    }
    return folders;
}

QString findHelperProgram(const QString& programFolder, const QString& name) {
    const QString beside = programFolder + QLatin1Char('/') + name;
    const QString installed = QDir::cleanPath(programFolder + QStringLiteral("/../libexec/") +
                                              kDataFolderName + QLatin1Char('/') + name);
    for (const QString& candidate : {beside, installed})
        if (!programFolder.isEmpty() && exists(candidate))
            return candidate;
    return {};
}
