#include "IconFile.h"

#include "fs/PathHelpers.h"
#include "platform/AnyLengthPath.h"
#include "platform/EndingCleanup.h"
#include "platform/PathBytes.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <ctime>
#include <mutex>
#include <set>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The words said here, under one name for translation.
class IconFile {
    Q_DECLARE_TR_FUNCTIONS(IconFile)
};
} // namespace

namespace {
constexpr int kIconHeaderSize = 6;
constexpr int kIconEntrySize = 16;
// A temporary icon of a program that has gone is left alone until it has not changed for this
// long: the folder may be shared with another machine, whose programs this one cannot see.
constexpr time_t kAbandonedAfterSeconds = 60;

QString systemReason() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

quint32 littleEndian(const QByteArray& bytes, int at, int size) {
    quint32 value = 0;
    for (int k = size - 1; k >= 0; --k)
        value = (value << 8) | static_cast<unsigned char>(bytes.at(at + k));
    return value;
}

QString notRegularReason(mode_t mode) {
    if (S_ISDIR(mode))
        return IconFile::tr("this is a folder, not a picture");
    if (S_ISFIFO(mode))
        return IconFile::tr("this is a pipe (FIFO), not a picture file");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return IconFile::tr("this is a device, not a picture file");
    if (S_ISSOCK(mode))
        return IconFile::tr("this is a socket, not a picture file");
    return IconFile::tr("this is not a regular file");
}

// Closes the descriptor when the scope ends.
struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0)
            ::close(fd);
    }
};

bool writeAll(int fd, const QByteArray& bytes) {
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += n;
    }
    return true;
}

// ".NAME.brindlewick-PID-RANDOM.part": hidden, telling which process made it, and marked as
// this program's in a way no file of a user's is by chance. The name is cut short so that the
// whole stays within a file name's 255 bytes, and the shape holds whatever was cut.
constexpr char kTemporaryMark[] = ".brindlewick-";
QByteArray temporaryNameBeside(const QByteArray& destination) {
    const int slash = int(destination.lastIndexOf('/'));
    const QByteArray folder = destination.left(slash + 1);
    const QByteArray name = destination.mid(slash + 1);
    const QByteArray random =
        QByteArray::number(QRandomGenerator::global()->generate64(), 16).rightJustified(16, '0');
    return folder + '.' + name.left(200) + kTemporaryMark + QByteArray::number(::getpid()) + '-' +
           random + ".part";
}

// True when the name is of the shape temporaryNameBeside() gives and the process it names is
// gone from this machine.
bool namesAGoneProgramsTemporary(const char* name) {
    static const QRegularExpression ours(
        QStringLiteral("^\\..+\\.brindlewick-([0-9]{1,10})-[0-9a-f]{16}\\.part$"),
        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = ours.match(QString::fromLatin1(name));
    if (!match.hasMatch())
        return false;
    bool ok = false;
    const qint64 pid = match.captured(1).toLongLong(&ok);
    if (!ok || pid <= 0 || pid == ::getpid() || pid > INT_MAX)
        return false;
    return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

// What a temporary icon holds: nothing but a whole icon ever takes a temporary name.
bool beginsLikeAnIcon(int folder, const char* name) {
    const int fd = ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    char header[4] = {};
    const bool icon = ::read(fd, header, sizeof header) == ssize_t(sizeof header) &&
                      std::memcmp(header, "\0\0\1\0", sizeof header) == 0;
    ::close(fd);
    return icon;
}

// A run killed outright (SIGKILL, a power cut) may leave a temporary icon behind; the next run
// that writes into the folder removes those it can prove are this program's and abandoned, once
// per folder: of its naming, the running user's own regular file, holding an icon, its program
// gone and unchanged for a while. Anything else is left as it is.
void removeAbandonedTemporaries(const QByteArray& folder) {
    static std::mutex guard;
    static std::set<QByteArray> swept;
    {
        const std::lock_guard<std::mutex> lock(guard);
        if (!swept.insert(folder).second)
            return;
    }
    DIR* listing = ::opendir(folder.constData());
    if (!listing)
        return;
    const int fd = ::dirfd(listing);
    const time_t now = std::time(nullptr);
    while (const dirent* entry = ::readdir(listing)) {
        if (entry->d_name[0] != '.' || !namesAGoneProgramsTemporary(entry->d_name))
            continue;
        struct stat info {};
        if (::fstatat(fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
            now - info.st_mtime >= kAbandonedAfterSeconds && beginsLikeAnIcon(fd, entry->d_name))
            ::unlinkat(fd, entry->d_name, 0);
    }
    ::closedir(listing);
}

// The temporary name, known to the program's end while it is on the disk (see
// EndingCleanup.h).
class HeldTemporary {
public:
    explicit HeldTemporary(const QByteArray& path)
        : m_slot(endingCleanup::holdTemporary(path.constData())) {}
    ~HeldTemporary() { endingCleanup::releaseTemporary(m_slot); }
    HeldTemporary(const HeldTemporary&) = delete;
    HeldTemporary& operator=(const HeldTemporary&) = delete;
    // Runs a step that makes or removes the name on the disk, whole before the end may act.
    template <typename Step> auto naming(Step step) {
        endingCleanup::lockName(m_slot);
        const auto result = step();
        const int saved = errno;
        endingCleanup::unlockName(m_slot);
        errno = saved;
        return result;
    }

private:
    int m_slot;
};

QString cannotWriteInFolder() {
    const QString why = systemReason();
    return IconFile::tr("the icon cannot be written in that folder: ") + why;
}

// The icon starts as a file without a name, so that a run killed while it is written leaves
// nothing behind; once it is whole on the disk it takes the destination's name at once when
// that name is free (placed), otherwise the temporary name. Returns "" when it is, otherwise
// why, with nothing left. refused tells, with nothing done, that this folder cannot hold a file
// without a name (its file system, or no /proc to name it through).
QString writeUnnamedThenName(const QByteArray& folder, const QByteArray& destination,
                             HeldTemporary& held, const QByteArray& temporary,
                             const QByteArray& bytes, bool& refused, bool& placed) {
    Descriptor file{::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666)};
    if (file.fd < 0) {
        refused = errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL;
        return refused ? QString() : cannotWriteInFolder();
    }
    if (!writeAll(file.fd, bytes) || ::fsync(file.fd) != 0) {
        const QString why = systemReason();
        return IconFile::tr("the icon could not be written: ") + why;
    }
    // Like O_EXCL, linkat refuses a name already taken, a planted link included: a new icon
    // appears under its own name whole, with no temporary name in between.
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(file.fd);
    placed = ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, destination.constData(),
                      AT_SYMLINK_FOLLOW) == 0;
    if (!placed && errno == ENOENT) {
        refused = true;
        return {};
    }
    if (!placed && held.naming([&] {
            return ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, temporary.constData(),
                            AT_SYMLINK_FOLLOW);
        }) != 0) {
        refused = errno == ENOENT;
        if (refused)
            return {};
        const QString why = systemReason();
        return IconFile::tr("the icon could not be put in place: ") + why;
    }
    const int closed = ::close(file.fd);
    file.fd = -1;
    if (closed != 0) {
        const QString why = systemReason();
        held.naming([&] { return ::unlink((placed ? destination : temporary).constData()); });
        placed = false;
        return IconFile::tr("the icon could not be written: ") + why;
    }
    return {};
}

// Where a file without a name cannot be made, the icon is written under its temporary name
// from the start. Returns "" once it is whole on the disk, otherwise why, with nothing left.
QString writeUnderName(HeldTemporary& held, const QByteArray& temporary, const QByteArray& bytes) {
    // O_EXCL with O_CREAT never follows a link planted under the new name.
    Descriptor file{held.naming([&] {
        return ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                      0666);
    })};
    if (file.fd < 0)
        return cannotWriteInFolder();
    const bool complete = writeAll(file.fd, bytes) && ::fsync(file.fd) == 0;
    const QString writeProblem = complete ? QString() : systemReason();
    const int closed = ::close(file.fd);
    file.fd = -1;
    if (!complete || closed != 0) {
        const QString why = complete ? systemReason() : writeProblem;
        held.naming([&] { return ::unlink(temporary.constData()); });
        return IconFile::tr("the icon could not be written: ") + why;
    }
    return {};
}
} // namespace

SourcePicture openSourcePicture(const QString& path) {
    SourcePicture source;
    // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused right after.
    Descriptor file{openAnyLength(pathToBytes(path), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    if (file.fd < 0) {
        source.problem = errno == ENOENT
                             ? IconFile::tr("the file is not there (any more)")
                             : IconFile::tr("the file cannot be opened: ") + systemReason();
        return source;
    }
    struct stat info {};
    if (::fstat(file.fd, &info) != 0) {
        source.problem = IconFile::tr("the file cannot be read: ") + systemReason();
        return source;
    }
    if (!S_ISREG(info.st_mode)) {
        source.problem = notRegularReason(info.st_mode);
        return source;
    }
    if (info.st_size == 0) {
        source.problem = IconFile::tr("the file is empty");
        return source;
    }
    if (quint64(info.st_size) > worker::kLargestPictureFile) {
        source.problem = IconFile::tr("too large: the file holds %1 MB, and a "
                                      "picture may hold at most %2 MB")
                             .arg(info.st_size >> 20)
                             .arg(worker::kLargestPictureFile >> 20);
        return source;
    }
    // Reads go on from here without ever waiting for a writer that is not there.
    ::fcntl(file.fd, F_SETFL, ::fcntl(file.fd, F_GETFL) & ~O_NONBLOCK);
    source.picture = {file.fd, qint64(info.st_size)};
    file.fd = -1;
    return source;
}

bool isReadableIcon(const QByteArray& bytes) {
    if (bytes.size() < kIconHeaderSize || littleEndian(bytes, 0, 2) != 0 ||
        littleEndian(bytes, 2, 2) != 1)
        return false;
    const int count = int(littleEndian(bytes, 4, 2));
    if (count == 0 || bytes.size() < kIconHeaderSize + count * kIconEntrySize)
        return false;
    for (int k = 0; k < count; ++k) {
        const int entry = kIconHeaderSize + k * kIconEntrySize;
        const quint64 size = littleEndian(bytes, entry + 8, 4);
        const quint64 offset = littleEndian(bytes, entry + 12, 4);
        if (size == 0 || offset + size > quint64(bytes.size()))
            return false;
    }
    return true;
}

QString replaceWithIcon(const QString& destination, const QByteArray& bytes) {
    // No file system takes a NUL byte in a name; the system would read the path only up to it.
    if (destination.contains(QChar(0)))
        return IconFile::tr("the icon's path holds a NUL byte, which "
                            "no file name can hold");
    const QByteArray target = pathToBytes(destination);
    const QByteArray temporary = temporaryNameBeside(target);
    const int slash = int(target.lastIndexOf('/'));
    const QByteArray folder = slash < 0 ? QByteArray(".") : target.left(slash + 1);
    removeAbandonedTemporaries(folder);
    HeldTemporary held(temporary);
    bool refused = false;
    bool placed = false;
    QString problem = writeUnnamedThenName(folder, target, held, temporary, bytes, refused, placed);
    if (refused)
        problem = writeUnderName(held, temporary, bytes);
    if (!problem.isEmpty() || placed)
        return problem;
    if (held.naming([&] { return ::rename(temporary.constData(), target.constData()); }) != 0) {
        const QString why = systemReason();
        held.naming([&] { return ::unlink(temporary.constData()); });
        return IconFile::tr("the icon could not be put in place: ") + why;
    }
    return {};
}
