#include "FolderWalk.h"

#include "Attributes.h"
#include "FileListing.h"
#include "FolderReader.h"
#include "FsPaths.h"
#include "platform/ErrorTrap.h"
#include "platform/PathBytes.h"
#include "platform/RuntimeError.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cerrno>
#include <climits>
#include <cstring>
#include <deque>
#include <set>
#include <utility>

namespace {
const QString kWalkTag = QStringLiteral("in Harrowmere2021/08/31.AddFolder.GetSubDirectories2016 ");
constexpr int kReadLine = 118;
constexpr int kHiddenSystemFolder =
    FileAttribute::Hidden | FileAttribute::System | FileAttribute::Directory;        // 22
constexpr int kHiddenSystemLink = kHiddenSystemFolder | FileAttribute::ReparsePoint; // 1046
constexpr int kHiddenArchive = FileAttribute::Hidden | FileAttribute::Archive;       // 34
constexpr qint64 kYieldEveryMs = 10;

// A folder that cannot be read, or is not there (any more), is left out without a word.
bool isGone(int error) {
    return error == EACCES || error == EPERM || error == ENOENT || error == ENOTDIR;
}

[[noreturn]] void raiseReadError(const QString& folder, int error) {
    raiseError(ErrorNumber::PathFileAccess,
               QCoreApplication::translate("FolderWalk", "Path/File access error: cannot read %1 (%2)")
                   .arg(displayPath(folder), QString::fromLocal8Bit(std::strerror(error))));
}

// The bytes of a name decoded as text: a control character is below 32, 127, or U+0080 to
// U+009F, which UTF-8 writes as C2 80 to C2 9F (C2 never continues another sequence).
bool hasUnusableBytes(QByteArrayView name) {
    for (qsizetype i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (c < 32 || c == 127)
            return true;
        if (c == 0xC2 && i + 1 < name.size()) {
            const auto d = static_cast<unsigned char>(name[i + 1]);
            if (d >= 0x80 && d <= 0x9F)
                return true;
        }
    }
    return false;
}

struct PendingFolder {
    QByteArray path; // ends with "/"
    int depth = 0;
};

class TreeWalk {
public:
    TreeWalk(const QString& pattern, Dialogs& dialogs, const FolderListed& listed, bool recurse)
        : m_pattern(pattern), m_trap(dialogs, kWalkTag), m_listed(listed), m_recurse(recurse) {}

    void run(const QStringList& startFolders) {
        m_sinceYield.start();
        for (const QString& start : startFolders)
            if (!start.isEmpty())
                m_pending.push_back({folderPrefix(pathToBytes(start)), 0});
        while (!m_pending.empty()) {
            const PendingFolder folder = std::move(m_pending.front());
            m_pending.pop_front();
            readFolder(folder);
            yieldNow();
        }
    }

private:
    void readFolder(const PendingFolder& folder) {
        const QString prefix = pathFromBytes(folder.path);
        // A start folder that names no folder stays, listing nothing; the rest must be there.
        if (folder.depth == 0 && !lookUpPath(prefix).isFolder) {
            m_listed(prefix, {});
            return;
        }
        FolderReader reader(folder.path);
        if (reader.openError() != 0) {
            if (isGone(reader.openError()))
                return;
            m_trap.at(kReadLine, [&] { raiseReadError(prefix, reader.openError()); });
            m_listed(prefix, {});
            return;
        }
        if (!enterOnce(reader))
            return; // reached again through a link: listed under its first path already
        QStringList files;
        while (reader.next()) {
            yieldWhenDue();
            if (reader.isFolder())
                addSubFolder(folder, reader);
            else if (isListedFile(reader))
                files << prefix + pathFromBytes(reader.name().data(), reader.name().size());
        }
        if (reader.readError() != 0) {
            if (isGone(reader.readError()))
                return;
            m_trap.at(kReadLine, [&] { raiseReadError(prefix, reader.readError()); });
        }
        m_listed(prefix, files);
    }

    bool enterOnce(const FolderReader& reader) {
        dev_t device = 0;
        ino_t inode = 0;
        return !reader.identity(device, inode) || m_entered.insert({device, inode}).second;
    }

    void addSubFolder(const PendingFolder& parent, FolderReader& reader) {
        if (!m_recurse && parent.depth > 0)
            return;
        if (hasUnusableBytes(reader.name()))
            return;
        // The read-only bit cannot make a folder a hidden system one, so no look-up for it.
        const int attributes = FileAttribute::Directory |
                               (reader.isDotName() ? FileAttribute::Hidden : 0) |
                               (reader.isLink() ? FileAttribute::ReparsePoint : 0);
        if (!passesAttributeFilter(attributes, false))
            return;
        QByteArray path = parent.path + reader.name().toByteArray() + '/';
        if (path.size() >= PATH_MAX)
            return;
        m_pending.push_back({std::move(path), parent.depth + 1});
    }

    // The file filter of both folder adders: in the order the checks cost.
    bool isListedFile(FolderReader& reader) {
        if (reader.name().startsWith('~') || !m_pattern.matches(reader.name()) ||
            !reader.isRegularFile())
            return false;
        return !reader.isDotName() || reader.attributes() != kHiddenArchive;
    }

    void yieldWhenDue() {
        if (m_sinceYield.hasExpired(kYieldEveryMs))
            yieldNow();
    }

    void yieldNow() {
        QCoreApplication::processEvents();
        m_sinceYield.restart();
    }

    const WildcardPattern m_pattern;
    ErrorTrap m_trap;
    const FolderListed& m_listed;
    const bool m_recurse;
    std::deque<PendingFolder> m_pending;
    std::set<std::pair<dev_t, ino_t>> m_entered;
    QElapsedTimer m_sinceYield;
};
} // namespace

void walkFolderTrees(const QStringList& startFolders, const QString& pattern, Dialogs& dialogs,
                     const FolderListed& listed, bool recurse) {
    TreeWalk(pattern, dialogs, listed, recurse).run(startFolders);
}

QStringList picturesInTree(const QStringList& startFolders, const QString& pattern,
                           Dialogs& dialogs) {
    QStringList pictures;
    walkFolderTrees(startFolders, pattern, dialogs,
                    [&](const QString&, const QStringList& files) { pictures += files; });
    return pictures;
}

bool HasUnusableCharacters(const QString& name) { return hasUnusableBytes(pathToBytes(name)); }

bool passesAttributeFilter(int attributes, bool isRoot) {
    return isRoot || (attributes != kHiddenSystemFolder && attributes != kHiddenSystemLink);
}
