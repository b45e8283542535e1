#include "LibraryVersionCache.h"

#include "UniqueFd.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>
#include <QUtf8StringView>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The cache file: a line per file the version depends on ("size mtime-in-ms path"), an empty
// line, the version. A few hundred bytes; anything longer is not ours.
constexpr qsizetype kCacheLimit = 4096;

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

// The cache file's bytes, when it is a regular file of at most kCacheLimit bytes. Anyone who
// can write the cache folder can put a pipe, a device or a link there, and the version is
// asked for before every run: opening must not wait for a writer, follow a link or read
// without end.
std::optional<QByteArray> readCache(const QString& path) {
    const UniqueFd fd(::open(QFile::encodeName(path).constData(),
                             O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    if (!fd.isOpen() || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_size > kCacheLimit)
        return std::nullopt;
    // One byte more than allowed tells a file that grew since fstat.
    QByteArray bytes(kCacheLimit + 1, Qt::Uninitialized);
    qsizetype filled = 0;
    while (filled < bytes.size()) {
        const ssize_t got = ::read(fd.get(), bytes.data() + filled, size_t(bytes.size() - filled));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break;
        filled += got;
    }
    if (filled > kCacheLimit)
        return std::nullopt;
    bytes.truncate(filled);
    return bytes;
}

// Printable text on one line: the version is written to the terminal as it is, so what
// stands in the cache must not be able to move the cursor or clear the screen.
bool isPrintableLine(const QString& line) {
    return !line.isEmpty() &&
           std::all_of(line.cbegin(), line.cend(), [](QChar c) { return c.isPrint(); });
}

// The cache as rememberLibraryVersion() writes it: UTF-8, the worker's line and at least one
// library's ("size mtime-in-ms path"), an empty line, the version. Its lines, or none when it
// has any other shape.
QStringList cacheLines(const QByteArray& bytes) {
    if (!QUtf8StringView(bytes).isValidUtf8())
        return {};
    QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    const qsizetype blank = lines.indexOf(QString());
    if (blank < 2 || blank + 2 != lines.size() || !isPrintableLine(lines.last()))
        return {};
    static const QRegularExpression fileLineShape(QStringLiteral("^[0-9]+ -?[0-9]+ /.*$"));
    for (qsizetype k = 0; k < blank; ++k)
        if (!isPrintableLine(lines[k]) || !fileLineShape.match(lines[k]).hasMatch())
            return {};
    return lines;
}

// Puts `bytes` in place of `path` in one step: a new file, created in the same folder and
// never opened through a link, renamed over the name. A link or a pipe found there is itself
// replaced, and what a link points to is left as it was.
void replaceFile(const QString& path, const QByteArray& bytes) {
    QByteArray temporary = QFile::encodeName(path) + ".XXXXXX";
    const UniqueFd fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (!fd.isOpen())
        return;
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t put =
            ::write(fd.get(), bytes.constData() + written, size_t(bytes.size() - written));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            break;
        written += put;
    }
    if (written != bytes.size() ||
        std::rename(temporary.constData(), QFile::encodeName(path).constData()) != 0)
        ::unlink(temporary.constData());
}
} // namespace

QString rememberedLibraryVersion(const QString& workerProgram) {
    if (workerProgram.isEmpty())
        return {};
    const std::optional<QByteArray> kept = readCache(cacheFile());
    if (!kept)
        return {};
    const QStringList lines = cacheLines(*kept);
    // The worker's own line first, then at least one library's.
    if (lines.isEmpty() || lines.first() != fileLine(workerProgram))
        return {};
    const qsizetype blank = lines.size() - 2;
    for (qsizetype k = 1; k < blank; ++k) {
        const QString path = lines[k].section(QLatin1Char(' '), 2);
        if (path.isEmpty() || lines[k] != fileLine(path))
            return {};
    }
    return lines.last();
}

void rememberLibraryVersion(const QString& workerProgram, pid_t pid, const QString& version) {
    const QString path = cacheFile();
    const QStringList libraries = libraryFiles(pid);
    if (path.isEmpty() || libraries.isEmpty() || !isPrintableLine(version) ||
        rememberedLibraryVersion(workerProgram) == version)
        return;
    QStringList lines{fileLine(workerProgram)};
    for (const QString& library : libraries)
        lines << fileLine(library);
    if (lines.contains(QString()))
        return;
    lines << QString() << version;
    const QByteArray bytes = lines.join(QLatin1Char('\n')).toUtf8();
    if (cacheLines(bytes).isEmpty())
        return; // it would not be read back
    QDir().mkpath(QFileInfo(path).path());
    replaceFile(path, bytes);
}
