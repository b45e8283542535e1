#include "Environment.h"

#include "DataFiles.h"

#include <QCoreApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>

namespace {
void endProgramNow() {
    std::fflush(nullptr);
    std::_Exit(0);
}

qint64 steadyMilliseconds() {
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}
} // namespace

Environment Environment::real() {
    Environment e;
    // applicationDirPath() already resolves /proc/self/exe, so a link in bin/ leads to the
    // real folder.
    e.programFolder = QFileInfo(QCoreApplication::applicationDirPath()).canonicalFilePath();
    e.dataFolders = installedDataFolders(e.programFolder);
    e.converterWorker = findHelperProgram(e.programFolder, QStringLiteral("brindlewick-convert"));
    e.cursorPosition = [] { return QCursor::pos(); };
    e.exitProgram = endProgramNow;
    e.clockMs = steadyMilliseconds;
    return e;
}
