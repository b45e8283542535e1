#include "FolderWalk.h"

#include "Attributes.h"
#include "platform/ErrorTrap.h"
#include "platform/RuntimeError.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <exception>
#include <memory>
#include <set>
#include <sys/stat.h>
#include <utility>

namespace {
const QString kWalkTag = QStringLiteral("in Harrowmere2021/08/31.AddFolder.GetSubDirectories2016 ");
constexpr int kHiddenSystemFolder =
    FileAttribute::Hidden | FileAttribute::System | FileAttribute::Directory;        // 22
constexpr int kHiddenSystemLink = kHiddenSystemFolder | FileAttribute::ReparsePoint; // 1046
constexpr int kAccessError = 75; // "Path/File access error"

void yieldToEventLoop() {
    QCoreApplication::processEvents();
}

// "/", "//", ...: the root, however many separators the caller put after it.
bool isRootFolder(const QString& path) {
    for (const QChar c : path)
        if (c != QLatin1Char('/'))
            return false;
    return !path.isEmpty();
}

bool isShortEnough(const QByteArray& encoded) {
    return encoded.size() < PATH_MAX;
}

// Removes the first entry equal to path (exact, case-sensitive).
void removeFirst(QStringList& folders, const QString& path) {
    const qsizetype at = folders.indexOf(path);
    if (at >= 0)
        folders.removeAt(at);
}

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

// A folder that cannot be read is error 70, one that is not there (any more) 76; anything
// else is a failure the user should hear about.
[[noreturn]] void raiseEnumerationError(const QString& path, int error) {
    const QString reason = QString::fromLocal8Bit(std::strerror(error));
    if (error == EACCES || error == EPERM)
        raiseError(ErrorNumber::PermissionDenied,
                   QStringLiteral("Permission denied: %1 (%2)").arg(path, reason));
    if (error == ENOENT || error == ENOTDIR)
        raiseError(ErrorNumber::PathNotFound,
                   QStringLiteral("Path not found: %1 (%2)").arg(path, reason));
    raiseError(kAccessError,
               QStringLiteral("Path/File access error: cannot read %1 (%2)").arg(path, reason));
}

bool isDotOrDotDot(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// d_type answers for most entries; links and file systems that leave it unknown need a stat.
bool isFolderEntry(int dirFd, const dirent& entry) {
    if (entry.d_type == DT_DIR)
        return true;
    if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN)
        return false;
    struct stat target {};
    return ::fstatat(dirFd, entry.d_name, &target, 0) == 0 && S_ISDIR(target.st_mode);
}

class FolderWalk {
public:
    explicit FolderWalk(Dialogs& dialogs) : m_trap(dialogs, kWalkTag) {}

    void walk(QStringList& folders, bool recurse) {
        QStringList newFolders;                   // 100 to 104
        const QStringList startFolders = folders; // 106: removals below do not skip any
        for (const QString& path : startFolders)
            enterFolder(path, folders, newFolders);
        if (recurse && !newFolders.isEmpty())
            m_trap.at(150, [&] { walk(newFolders, true); });
        for (const QString& path : std::as_const(newFolders))
            mergeFolder(path, folders);
    }

private:
    void enterFolder(const QString& path, QStringList& folders, QStringList& newFolders) {
        PathStatus status;
        QByteArray encoded;
        m_trap.at(108, [&] { status = lookUpPath(path); });
        if (!status.isFolder)
            return;
        m_trap.at(110, [&] { encoded = QFile::encodeName(path); });
        if (!isShortEnough(encoded))
            return;
        m_trap.at(114, [] { yieldToEventLoop(); });
        if (!passesAttributeFilter(status.attributes, isRootFolder(path)))
            return;
        if (!m_entered.insert({status.device, status.inode}).second) {
            // Reached again through a link: its files are listed under the first path already.
            removeFirst(folders, path);
            return;
        }
        std::exception_ptr failure;
        try {
            readSubFolders(path, encoded, newFolders);
        } catch (const RuntimeError& e) {
            if (e.number() == ErrorNumber::PermissionDenied ||
                e.number() == ErrorNumber::PathNotFound) {
                removeFirst(folders, path); // 138 to 148
                return;
            }
            failure = std::current_exception();
        }
        if (failure) // the children found so far stay, and so does the folder
            m_trap.at(118, [&] { std::rethrow_exception(failure); });
    }

    void readSubFolders(const QString& path, const QByteArray& encoded, QStringList& newFolders) {
        const std::unique_ptr<DIR, DirCloser> dir(::opendir(encoded.constData())); // 118
        if (!dir)
            raiseEnumerationError(path, errno);
        const int dirFd = ::dirfd(dir.get());
        for (;;) {
            errno = 0;
            const dirent* entry = ::readdir(dir.get());
            if (!entry) {
                if (errno != 0)
                    raiseEnumerationError(path, errno);
                return;
            }
            // "." and ".." are how the folder lists itself and its parent, not sub-folders
            // (130), so they cost no yield either.
            if (isDotOrDotDot(entry->d_name) || !isFolderEntry(dirFd, *entry))
                continue;
            yieldToEventLoop();                                    // 120
            const QString name = QFile::decodeName(entry->d_name); // 122
            if (std::strlen(entry->d_name) >= PATH_MAX)            // 124
                continue;
            // 126. A "?" (128) is an ordinary letter in a Linux name, so it is not refused.
            if (HasUnusableCharacters(name))
                continue;
            newFolders.append(path + name + QLatin1Char('/')); // 132, 134
        }
    }

    void mergeFolder(const QString& path, QStringList& folders) {
        // 152 to 160. One look serves both tests: if the folder goes during the yield, the
        // listing later finds nothing in it, which is what leaving it out would give.
        const PathStatus status = lookUpPath(path);
        if (!status.isFolder)
            return;
        m_trap.at(156, [] { yieldToEventLoop(); });
        if (passesAttributeFilter(status.attributes, isRootFolder(path)))
            folders.append(path);
    }

    ErrorTrap m_trap;
    std::set<std::pair<dev_t, ino_t>> m_entered;
};
} // namespace

bool HasUnusableCharacters(const QString& name) {
    for (const char32_t c : name.toUcs4())
        if (c < 32 || (c >= 127 && c <= 159))
            return true;
    return false;
}

bool passesAttributeFilter(int attributes, bool isRoot) {
    return isRoot || (attributes != kHiddenSystemFolder && attributes != kHiddenSystemLink);
}

void GetSubDirectories2016(QStringList& folders, bool recurse, Dialogs& dialogs) {
    FolderWalk(dialogs).walk(folders, recurse);
}
