#include "IconNames.h"

#include "convert/IconFile.h"
#include "fs/PathHelpers.h"
#include "platform/PathBytes.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// No icon we would replace is larger: 256-pixel entries are stored compressed.
constexpr qint64 kLargestIcon = 8 << 20;

QByteArray folderKey(const QString& folder) {
    const std::optional<FileIdentity> id =
        identityOf(folder.isEmpty() ? QStringLiteral(".") : folder);
    if (!id)
        return "path:" + pathToBytes(folder);
    return "id:" + QByteArray::number(id->first) + ':' + QByteArray::number(id->second);
}

QByteArray contentsOfSmallFile(const QString& path, qint64 largest) {
    const int fd = ::open(pathToBytes(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {};
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return {};
    }
    return file.size() > largest ? QByteArray() : file.read(largest);
}
} // namespace

std::optional<FileIdentity> identityOf(const QString& path) {
    struct stat info {};
    if (::stat(pathToBytes(path).constData(), &info) != 0)
        return std::nullopt;
    return FileIdentity(quint64(info.st_dev), quint64(info.st_ino));
}

IconNames::Decision IconNames::claim(const QString& wanted) {
    const QString folder = folderPart(wanted);
    const QString name = fileNamePart(wanted);
    const QString stem = withoutExtension(name);
    const QByteArray key = folderKey(folder);
    // The system reads such a path only up to the NUL byte: every name would look taken by
    // what lies above it. Writing it fails with its own reason.
    if (wanted.contains(QChar(0)))
        return {wanted, false};
    for (int n = 1;; ++n) {
        const QString candidate =
            n == 1 ? name
                   : stem + QStringLiteral(" (") + QString::number(n) + QStringLiteral(").ico");
        const auto taken = std::make_pair(key, pathToBytes(candidate));
        if (m_taken.contains(taken) || !mayBeReplaced(folder + candidate))
            continue;
        m_taken.insert(taken);
        return {folder + candidate, n > 1};
    }
}

bool IconNames::mayBeReplaced(const QString& path) const {
    struct stat info {};
    if (::lstat(pathToBytes(path).constData(), &info) != 0)
        return true; // nothing there
    if (S_ISLNK(info.st_mode))
        return true; // the link is replaced, never followed
    if (!S_ISREG(info.st_mode))
        return false;
    if (m_pictures.contains(FileIdentity(quint64(info.st_dev), quint64(info.st_ino))))
        return false;
    return isReadableIcon(contentsOfSmallFile(path, kLargestIcon));
}
