#include "IconFile.h"

#include "fs/PathHelpers.h"
#include "platform/PathBytes.h"

#include <QCoreApplication>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr int kIconHeaderSize = 6;
constexpr int kIconEntrySize = 16;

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
        return QCoreApplication::translate("IconFile", "this is a folder, not a picture");
    if (S_ISFIFO(mode))
        return QCoreApplication::translate("IconFile", "this is a pipe (FIFO), not a picture file");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QCoreApplication::translate("IconFile", "this is a device, not a picture file");
    if (S_ISSOCK(mode))
        return QCoreApplication::translate("IconFile", "this is a socket, not a picture file");
    return QCoreApplication::translate("IconFile", "this is not a regular file");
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

QByteArray temporaryNameBeside(const QByteArray& destination) {
    const int slash = int(destination.lastIndexOf('/'));
    const QByteArray folder = destination.left(slash + 1);
    const QByteArray name = destination.mid(slash + 1);
    const QByteArray suffix = QByteArray::number(QRandomGenerator::global()->generate64(), 36);
    return folder + '.' + name.left(200) + '.' + suffix + ".part";
}

QString cannotWriteInFolder() {
    const QString why = systemReason();
    return QCoreApplication::translate("IconFile", "the icon cannot be written in that folder: ") +
           why;
}

// The icon starts as a file without a name, so that a run killed while it is written leaves
// nothing behind; it is named temporary only once it is whole on the disk. Returns "" when it
// is, otherwise why, with nothing left. refused tells, with nothing done, that this folder
// cannot hold a file without a name (its file system, or no /proc to name it through).
QString writeUnnamedThenName(const QByteArray& folder, const QByteArray& temporary,
                             const QByteArray& bytes, bool& refused) {
    Descriptor file{::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666)};
    if (file.fd < 0) {
        refused = errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL;
        return refused ? QString() : cannotWriteInFolder();
    }
    if (!writeAll(file.fd, bytes) || ::fsync(file.fd) != 0) {
        const QString why = systemReason();
        return QCoreApplication::translate("IconFile", "the icon could not be written: ") + why;
    }
    // Like O_EXCL, linkat refuses a name already taken, a planted link included.
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(file.fd);
    if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, temporary.constData(), AT_SYMLINK_FOLLOW) !=
        0) {
        refused = errno == ENOENT;
        if (refused)
            return {};
        const QString why = systemReason();
        return QCoreApplication::translate("IconFile", "the icon could not be put in place: ") +
               why;
    }
    const int closed = ::close(file.fd);
    file.fd = -1;
    if (closed != 0) {
        const QString why = systemReason();
        ::unlink(temporary.constData());
        return QCoreApplication::translate("IconFile", "the icon could not be written: ") + why;
    }
    return {};
}

// Where a file without a name cannot be made, the icon is written under its temporary name
// from the start. Returns "" once it is whole on the disk, otherwise why, with nothing left.
QString writeUnderName(const QByteArray& temporary, const QByteArray& bytes) {
    // O_EXCL with O_CREAT never follows a link planted under the new name.
    Descriptor file{
        ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666)};
    if (file.fd < 0)
        return cannotWriteInFolder();
    const bool complete = writeAll(file.fd, bytes) && ::fsync(file.fd) == 0;
    const QString writeProblem = complete ? QString() : systemReason();
    const int closed = ::close(file.fd);
    file.fd = -1;
    if (!complete || closed != 0) {
        const QString why = complete ? systemReason() : writeProblem;
        ::unlink(temporary.constData());
        return QCoreApplication::translate("IconFile", "the icon could not be written: ") + why;
    }
    return {};
}
} // namespace

SourcePicture openSourcePicture(const QString& path) {
    SourcePicture source;
    // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused right after.
    Descriptor file{::open(pathToBytes(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    if (file.fd < 0) {
        source.problem =
            errno == ENOENT
                ? QCoreApplication::translate("IconFile", "the file is not there (any more)")
                : QCoreApplication::translate("IconFile", "the file cannot be opened: ") +
                      systemReason();
        return source;
    }
    struct stat info {};
    if (::fstat(file.fd, &info) != 0) {
        source.problem =
            QCoreApplication::translate("IconFile", "the file cannot be read: ") + systemReason();
        return source;
    }
    if (!S_ISREG(info.st_mode)) {
        source.problem = notRegularReason(info.st_mode);
        return source;
    }
    if (info.st_size == 0) {
        source.problem = QCoreApplication::translate("IconFile", "the file is empty");
        return source;
    }
    if (quint64(info.st_size) > worker::kLargestPicture) {
        source.problem =
            QCoreApplication::translate("IconFile", "too large: the file holds %1 MB, and a "
                                                    "picture may hold at most %2 MB")
                .arg(info.st_size >> 20)
                .arg(worker::kLargestPicture >> 20);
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
    const QByteArray target = pathToBytes(destination);
    const QByteArray temporary = temporaryNameBeside(target);
    const int slash = int(target.lastIndexOf('/'));
    const QByteArray folder = slash < 0 ? QByteArray(".") : target.left(slash + 1);
    bool refused = false;
    QString problem = writeUnnamedThenName(folder, temporary, bytes, refused);
    if (refused)
        problem = writeUnderName(temporary, bytes);
    if (!problem.isEmpty())
        return problem;
    if (::rename(temporary.constData(), target.constData()) != 0) {
        const QString why = systemReason();
        ::unlink(temporary.constData());
        return QCoreApplication::translate("IconFile", "the icon could not be put in place: ") +
               why;
    }
    return {};
}
