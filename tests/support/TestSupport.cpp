/*
 * Helpers for tests: settings in the native user store, a copy of the test program others can
 * reach, a test Environment, pictures and doctored picture bytes, process checks through /proc,
 * and file work by raw path bytes or descriptors. testEnv keeps one Environment for the whole test
 * program, so a field one test changes stays changed for later tests.
 */
#include "TestSupport.h"

#include "platform/Environment.h"
#include "platform/PathBytes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// On Linux the native user store is a file under XDG_CONFIG_HOME, so the folder each test sets
// decides which store this is.
QSettings store() {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Marrowfen"));
}
} // namespace

int makeDeepFolders(int below, const QByteArray& name, int levels) {
    // Duplicating leaves the caller's descriptor open. Each level closes the folder above once the
    // next one is open.
    int folder = ::dup(below);
    for (int level = 0; folder >= 0 && level < levels; ++level) {
        // mkdirat also fails on a name that already exists, which ends the chain with -1. Example:
        // levels 3 makes name/name/name and returns the third folder open.
        const int next = ::mkdirat(folder, name.constData(), 0755) == 0
                             ? ::openat(folder, name.constData(), O_RDONLY | O_DIRECTORY)
                             : -1;
        ::close(folder);
        folder = next;
    }
    return folder;
}

void removeEverythingBelow(int folder) {
    // On success the listing owns folder, and closedir at the end closes it.
    DIR* listing = ::fdopendir(folder);
    if (!listing) {
        ::close(folder);
        return;
    }
    while (const dirent* entry = ::readdir(listing)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        // With O_NOFOLLOW a link to a folder fails to open here, so it is unlinked as a file and
        // never followed.
        const int sub = ::openat(folder, entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
        if (sub >= 0) {
            removeEverythingBelow(sub);
            ::unlinkat(folder, entry->d_name, AT_REMOVEDIR);
        } else {
            ::unlinkat(folder, entry->d_name, 0);
        }
    }
    ::closedir(listing);
}

void clearSettings() {
    QSettings s = store();
    s.clear();
    // The store is written out now, so a program started next reads the emptied store.
    s.sync();
}

QString storedSetting(const QString& key) {
    QSettings s = store();
    s.beginGroup(QStringLiteral("Brindlewick"));
    return s.value(key, QStringLiteral("<missing>")).toString();
}

QString programCopyForOtherUsers() {
    // The folder is static: one folder serves every call and is removed when the test program
    // exits. The copy is made on the first call only.
    static QTemporaryDir folder(QStringLiteral("/tmp/brindlewick-test-XXXXXX"));
    const QString copy = folder.filePath(QStringLiteral("program"));
    if (!QFile::exists(copy)) {
        const auto everyone = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                              QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                              QFileDevice::ExeGroup | QFileDevice::ReadOther |
                              QFileDevice::ExeOther;
        // These bits give 0755 to the folder and the copy: the owner may write, and everyone may
        // enter and run.
        QFile::setPermissions(folder.path(), everyone);
        QFile::copy(QCoreApplication::applicationFilePath(), copy);
        QFile::setPermissions(copy, everyone);
    }
    return copy;
}

Environment testEnvironment() {
    Environment e = Environment::real();
    e.programFolder = QDir::tempPath() + QStringLiteral("/no-such-program-folder");
    e.dataFolders.clear(); // never the machine's installed data
    // The worker of this build, whatever the program folder says.
    e.converterWorker = qEnvironmentVariable("BRINDLEWICK_WORKER");
    e.cursorPosition = [] { return QPoint(0, 0); };
    // QFAIL returns only from this lambda, so the code that asked to exit goes on after the
    // failure is recorded.
    e.exitProgram = [] { QFAIL("the program tried to exit"); };
    e.pollIntervalMs = 1;
    e.desktopFolder = [] { return QStringLiteral("/home/tester/Desktop"); };
    return e;
}

Environment& testEnv() {
    static Environment environment = testEnvironment();
    return environment;
}

void makeTestPicture(const QString& path, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, width, height);
    gradient.setColorAt(0, Qt::darkBlue);
    gradient.setColorAt(1, Qt::yellow);
    painter.fillRect(image.rect(), gradient);
    painter.end();
    QVERIFY2(image.save(path, "JPG"), qPrintable(path));
}

namespace {
// The state letter and the parent of a process, from /proc/PID/stat; nothing once it is gone.
std::optional<std::pair<char, qint64>> stateAndParent(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    // "PID (NAME) STATE PPID ...": the name may hold blanks and parentheses, so read from the
    // last ')'.
    const QByteArray line = stat.readAll();
    // Example: "42 (a) b) S 7 ..." gives rest S, 7, ..., so the state is S and the parent is 7.
    const QList<QByteArray> rest = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (rest.size() < 2 || rest.at(0).isEmpty())
        return std::nullopt;
    return std::make_pair(rest.at(0).at(0), rest.at(1).toLongLong());
}
} // namespace

QList<qint64> childProcesses(qint64 parent) {
    QList<qint64> children;
    for (const QString& name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isPid = false;
        const qint64 pid = name.toLongLong(&isPid);
        if (!isPid)
            continue;
        const auto state = stateAndParent(pid);
        if (state && state->second == parent && state->first != 'Z')
            children << pid;
    }
    return children;
}

bool processIsAlive(qint64 pid) {
    const auto state = stateAndParent(pid);
    // Z and X are the zombie and dead states, and a process in either has ended.
    return state && state->first != 'Z' && state->first != 'X';
}

QByteArray fileBytes(const QString& path) {
    // Opening by the path's bytes lets names that are not UTF-8 work. QFile then owns the
    // descriptor and closes it.
    const int fd = ::open(pathToBytes(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return QByteArray("<missing>");
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return QByteArray("<missing>");
    }
    return file.readAll();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size(),
             qPrintable(path));
}

QByteArray withClaimedSize(QByteArray jpeg, int width, int height) {
    // After the marker the SOF0 segment holds its length (2 bytes) and precision (1). So the
    // big-endian height sits at sof+5 and the width at sof+7; a height of 300 writes 0x01 then
    // 0x2C.
    const int sof = int(jpeg.indexOf(QByteArray("\xFF\xC0", 2)));
    if (sof < 0)
        return {};
    jpeg[sof + 5] = char(height >> 8);
    jpeg[sof + 6] = char(height & 0xFF);
    jpeg[sof + 7] = char(width >> 8);
    jpeg[sof + 8] = char(width & 0xFF);
    return jpeg;
}

QByteArray withOrientation(const QByteArray& jpeg, int orientation) {
    // "Exif\0\0", then a big-endian TIFF header and one directory holding one SHORT entry.
    QByteArray exif("Exif\0\0MM\0\x2A\0\0\0\x08\0\x01", 16);
    exif += QByteArray("\x01\x12\0\x03\0\0\0\x01", 8);
    exif += char(0);
    // The SHORT is big-endian with a high byte of 0, so orientations 1 to 8 sit in its low byte.
    exif += char(orientation);
    exif += QByteArray(2 + 4, '\0'); // the value's padding, then no next directory
    // The APP1 length counts its own two bytes: 32 bytes of EXIF give 34. The segment goes right
    // after the two-byte start marker.
    const int length = int(exif.size()) + 2;
    QByteArray segment("\xFF\xE1", 2);
    segment += char(length >> 8);
    segment += char(length & 0xFF);
    return jpeg.left(2) + segment + exif + jpeg.mid(2);
}

void makeQuartersPicture(const QString& path, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    const int w = width / 2;
    // With an odd size the right and bottom parts get the extra pixel: width 5 gives 2 columns on
    // the left and 3 on the right.
    const int h = height / 2;
    painter.fillRect(0, 0, w, h, QColor(220, 30, 30));
    painter.fillRect(w, 0, width - w, h, QColor(30, 200, 30));
    painter.fillRect(0, h, w, height - h, QColor(30, 30, 220));
    painter.fillRect(w, h, width - w, height - h, QColor(230, 220, 20));
    painter.end();
    QVERIFY2(image.save(path), qPrintable(path));
}

QByteArray withClaimedPngSize(QByteArray png, quint32 width, quint32 height) {
    const auto put = [&](int at, quint32 value) {
        for (int k = 0; k < 4; ++k)
            png[at + k] = char(value >> (24 - 8 * k));
    };
    // In PNG's layout an 8-byte signature comes first, then the IHDR length at 8 and its type at
    // 12. The width is at 16 and the height at 20, both big-endian.
    put(16, width);
    put(20, height);
    quint32 crc = 0xFFFFFFFF; // CRC-32 of the chunk's type and data, as PNG sums them
    // Bytes 12 to 28 are the IHDR type and its 13 data bytes, with the checksum after them at 29.
    // 0 - (crc & 1) is all ones only when the low bit is set, so the polynomial is applied only
    // then.
    for (int at = 12; at < 29; ++at) {
        crc ^= quint8(png.at(at));
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
    }
    put(29, ~crc);
    return png;
}

QByteArray withClaimedGifScreen(QByteArray gif, int width, int height) {
    // After the 6-byte signature the screen's width and height are little-endian: width 300 writes
    // 0x2C then 0x01.
    gif[6] = char(width & 0xFF);
    gif[7] = char(width >> 8);
    gif[8] = char(height & 0xFF);
    gif[9] = char(height >> 8);
    return gif;
}
