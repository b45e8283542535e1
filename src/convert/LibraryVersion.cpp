#include "LibraryVersion.h"

#include "WorkerPool.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>

namespace {
// The cache file: a line per file the version depends on ("size mtime-in-ms path"), an empty
// line, the version.
QString cacheFile() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/brindlewick/library-version");
}

QString fileLine(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile())
        return {};
    return QStringLiteral("%1 %2 %3")
        .arg(info.size())
        .arg(info.lastModified().toMSecsSinceEpoch())
        .arg(path);
}

// The ImageMagick libraries the worker has loaded, from the system's map of its memory.
QStringList libraryFiles(pid_t pid) {
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    if (!maps.open(QIODevice::ReadOnly))
        return {};
    QStringList files;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const qsizetype slash = line.indexOf('/');
        if (slash < 0 || !line.contains("libMagick"))
            continue;
        const QString path = QString::fromLocal8Bit(line.mid(slash));
        if (!files.contains(path))
            files << path;
    }
    return files;
}
} // namespace

QString rememberedLibraryVersion(const QString& workerProgram) {
    QFile kept(cacheFile());
    if (workerProgram.isEmpty() || !kept.open(QIODevice::ReadOnly))
        return {};
    const QStringList lines = QString::fromUtf8(kept.readAll()).split(QLatin1Char('\n'));
    const qsizetype blank = lines.indexOf(QString());
    // The worker's own line first, then at least one library's.
    if (blank < 2 || blank + 1 >= lines.size() || lines.first() != fileLine(workerProgram))
        return {};
    for (qsizetype k = 1; k < blank; ++k) {
        const QString path = lines[k].section(QLatin1Char(' '), 2);
        if (path.isEmpty() || lines[k] != fileLine(path))
            return {};
    }
    return lines[blank + 1];
}

void rememberLibraryVersion(const QString& workerProgram, pid_t pid, const QString& version) {
    const QString path = cacheFile();
    const QStringList libraries = libraryFiles(pid);
    if (path.isEmpty() || libraries.isEmpty() || version.contains(QLatin1Char('\n')) ||
        rememberedLibraryVersion(workerProgram) == version)
        return;
    QStringList lines{fileLine(workerProgram)};
    for (const QString& library : libraries)
        lines << fileLine(library);
    if (lines.contains(QString()))
        return;
    lines << QString() << version;
    QDir().mkpath(QFileInfo(path).path());
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(lines.join(QLatin1Char('\n')).toUtf8());
        file.commit();
    }
}

QString askLibraryVersion(const QString& workerProgram, int timeoutMs) {
    if (QString remembered = rememberedLibraryVersion(workerProgram); !remembered.isEmpty())
        return remembered;
    WorkerPool pool(workerProgram, 1);
    pool.startIdleWorkers();
    return pool.waitForLibraryVersion(timeoutMs);
}
