#include "Environment.h"

#include "DataFiles.h"
#include "EndingCleanup.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdio>
#include <cstdlib>

namespace {
void endProgramNow() {
    std::fflush(nullptr);
    // The workers go with the window at once, and no temporary icon stays behind.
    endingCleanup::cleanUpNow();
    std::_Exit(0);
}
} // namespace

Environment Environment::real() {
    Environment e;
    // applicationDirPath() already resolves /proc/self/exe, so a link in bin/ leads to the
    // real folder.
    e.programFolder = QFileInfo(QCoreApplication::applicationDirPath()).canonicalFilePath();
    e.dataFolders = installedDataFolders(e.programFolder);
    e.converterWorker = findHelperProgram(e.programFolder, QStringLiteral("brindlewick-convert"));
    e.exitProgram = endProgramNow;
    e.desktopFolder = [] {
        return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    };
    return e;
}
