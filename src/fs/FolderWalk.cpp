#include "FolderWalk.h"

#include "Attributes.h"
#include "FileListing.h"
#include "FolderReader.h"
#include "FsPaths.h"
#include "KernelFileSystems.h"
#include "NaturalOrder.h"
#include "platform/Dialogs.h"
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
#include <vector>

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
    raiseError(
        ErrorNumber::PathFileAccess,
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
    TreeWalk(const QString& pattern, Dialogs& dialogs, const FolderListed& listed, bool recurse,
             const WalkWatch& watch)
        : m_pattern(pattern), m_dialogs(dialogs), m_trap(dialogs, kWalkTag), m_listed(listed),
          m_recurse(recurse), m_watch(watch) {}

    void run(const QStringList& startFolders) {
        m_sinceYield.start();
        for (const QString& start : startFolders)
            if (!start.isEmpty())
                m_pending.push_back({folderPrefix(pathToBytes(start)), 0});
        while (!m_pending.empty() && !m_stopped) {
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
        dev_t device = 0;
        ino_t inode = 0;
        if (reader.identity(device, inode)) {
            // Looked at before the first entry is read: such a folder is never entered.
            if (m_kernelFileSystems.holds(reader.descriptor(), device)) {
                if (folder.depth == 0)
                    tellSystemFolder(folder.path);
                return;
            }
            if (!m_entered.insert({device, inode}).second)
                return; // reached again through a link: listed under its first path already
        }
        std::vector<NaturalName> subFolders;
        std::vector<NaturalName> fileNames;
        while (reader.next()) {
            yieldWhenDue();
            if (m_stopped)
                return;
            if (reader.isFolder()) {
                if (takesSubFolder(folder, reader))
                    subFolders.emplace_back(reader.name().toByteArray());
            } else if (isListedFile(reader)) {
                fileNames.emplace_back(reader.name().toByteArray());
            }
        }
        if (reader.readError() != 0) {
            if (isGone(reader.readError()))
                return;
            m_trap.at(kReadLine, [&] { raiseReadError(prefix, reader.readError()); });
        }
        sortNaturally(subFolders);
        for (const NaturalName& name : subFolders) {
            QByteArray path = folder.path + name.name() + '/';
            if (path.size() < PATH_MAX)
                m_pending.push_back({std::move(path), folder.depth + 1});
        }
        sortNaturally(fileNames);
        QStringList files;
        files.reserve(qsizetype(fileNames.size()));
        for (const NaturalName& name : fileNames)
            files << prefix + pathFromBytes(name.name());
        ++m_foldersRead;
        m_filesFound += int(files.size());
        m_listed(prefix, files);
    }

    void tellSystemFolder(const QByteArray& folder) {
        m_dialogs.inform(systemFolderText(pathFromBytes(withoutTrailingSeparators(folder))));
    }

    bool takesSubFolder(const PendingFolder& parent, FolderReader& reader) const {
        if (!m_recurse && parent.depth > 0)
            return false;
        if (hasUnusableBytes(reader.name()))
            return false;
        // The read-only bit cannot make a folder a hidden system one, so no look-up for it.
        const int attributes = FileAttribute::Directory |
                               (reader.isDotName() ? FileAttribute::Hidden : 0) |
                               (reader.isLink() ? FileAttribute::ReparsePoint : 0);
        return passesAttributeFilter(attributes, false);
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

    // The watcher hears how far the walk has come before the window paints, and a cancel
    // given while the events ran ends the walk before it reads on.
    void yieldNow() {
        if (m_watch.progress)
            m_watch.progress(m_foldersRead, m_filesFound);
        QCoreApplication::processEvents();
        m_sinceYield.restart();
        if (m_watch.cancelled && m_watch.cancelled())
            m_stopped = true;
    }

    const WildcardPattern m_pattern;
    Dialogs& m_dialogs;
    ErrorTrap m_trap;
    const FolderListed& m_listed;
    const bool m_recurse;
    const WalkWatch& m_watch;
    std::deque<PendingFolder> m_pending;
    std::set<std::pair<dev_t, ino_t>> m_entered;
    KernelFileSystems m_kernelFileSystems;
    QElapsedTimer m_sinceYield;
    int m_foldersRead = 0;
    int m_filesFound = 0;
    bool m_stopped = false;
};
} // namespace

void walkFolderTrees(const QStringList& startFolders, const QString& pattern, Dialogs& dialogs,
                     const FolderListed& listed, bool recurse, const WalkWatch& watch) {
    TreeWalk(pattern, dialogs, listed, recurse, watch).run(startFolders);
}

QStringList picturesInTree(const QStringList& startFolders, const QString& pattern,
                           Dialogs& dialogs) {
    return picturesInTree(startFolders, pattern, dialogs, WalkWatch());
}

QStringList picturesInTree(const QStringList& startFolders, const QString& pattern,
                           Dialogs& dialogs, const WalkWatch& watch) {
    QStringList pictures;
    walkFolderTrees(
        startFolders, pattern, dialogs,
        [&](const QString&, const QStringList& files) { pictures += files; }, true, watch);
    return pictures;
}

QString systemFolderText(const QString& folder) {
    return QCoreApplication::translate("FolderWalk",
                                       "The folder %1 belongs to the system and holds no pictures.")
        .arg(displayPath(folder));
}

bool HasUnusableCharacters(const QString& name) {
    return hasUnusableBytes(pathToBytes(name));
}

bool passesAttributeFilter(int attributes, bool isRoot) {
    return isRoot || (attributes != kHiddenSystemFolder && attributes != kHiddenSystemLink);
}
