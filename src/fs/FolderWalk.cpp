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

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include <sys/stat.h>

namespace {
constexpr int kHiddenSystemFolder =
    FileAttribute::Hidden | FileAttribute::System | FileAttribute::Directory;        // 22
constexpr int kHiddenSystemLink = kHiddenSystemFolder | FileAttribute::ReparsePoint; // 1046
constexpr int kHiddenArchive = FileAttribute::Hidden | FileAttribute::Archive;       // 34
// The longest stretch of reading before the event loop gets its turn.
constexpr qint64 kStepMs = 10;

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
} // namespace

// The walk's state from one stretch of reading to the next: the folders waiting, and the one
// being read with what it has given so far.
class TreeWalk {
public:
    TreeWalk(const QStringList& startFolders, const QStringList& patterns, Dialogs& dialogs,
             const StepNumbers<WalkStep>& numbers, FolderListed listed)
        : m_dialogs(dialogs), m_trap(dialogs, numbers), m_listed(std::move(listed)) {
        for (const QString& pattern : patterns)
            m_patterns.emplace_back(pattern);
        for (const QString& start : startFolders)
            if (!start.isEmpty()) {
                m_pending.push_back({folderPrefix(pathToBytes(start)), 0});
                m_startPaths.push_back(m_pending.back().path);
                noteFoldersAbove(m_pending.back().path);
            }
    }

    // Reads on until maxMs have passed or nothing is left; true while something is left.
    bool readFor(qint64 maxMs) {
        QElapsedTimer clock;
        clock.start();
        while (!m_stopped && (m_open || !m_pending.empty())) {
            if (!m_open) {
                openNext();
            } else if (readEntries(clock, maxMs)) {
                closeFolder();
            }
            if (clock.hasExpired(maxMs))
                break;
        }
        return !m_stopped && (m_open || !m_pending.empty());
    }

    // Nothing more is read or reported; the folder being read is dropped.
    void stop() { m_stopped = true; }

    int foldersRead() const { return m_foldersRead; }
    int filesFound() const { return m_filesFound; }

private:
    struct OpenFolder {
        OpenFolder(PendingFolder pending, QString shownPrefix)
            : folder(std::move(pending)), prefix(std::move(shownPrefix)), reader(folder.path) {}
        PendingFolder folder;
        QString prefix;
        FolderReader reader;
        std::vector<NaturalName> subFolders;
        std::vector<NaturalName> fileNames;
    };

    // Takes the next folder waiting: opens it for reading, or reports or drops it at once when
    // there is nothing to read in it.
    void openNext() {
        PendingFolder folder = std::move(m_pending.front());
        m_pending.pop_front();
        const QString prefix = pathFromBytes(folder.path);
        // A start folder that names no folder stays, listing nothing; the rest must be there.
        if (folder.depth == 0 && !lookUpPath(prefix).isFolder) {
            m_listed(prefix, {});
            return;
        }
        auto open = std::make_unique<OpenFolder>(std::move(folder), prefix);
        FolderReader& reader = open->reader;
        if (reader.openError() != 0) {
            if (isGone(reader.openError()))
                return;
            m_trap.at(WalkStep::ReadFolder, [&] { raiseReadError(prefix, reader.openError()); });
            m_listed(prefix, {});
            return;
        }
        dev_t device = 0;
        ino_t inode = 0;
        if (reader.identity(device, inode)) {
            // Looked at before the first entry is read: such a folder is never entered.
            if (m_kernelFileSystems.holds(reader.descriptor(), device)) {
                if (open->folder.depth == 0)
                    tellSystemFolder(open->folder.path);
                return;
            }
            if (!m_entered.insert({device, inode}).second)
                return; // reached again through a link: listed under its first path already
            if (open->folder.depth > 0 && holdsAStartFolder(open->folder.path, device, inode))
                return;
        }
        m_open = std::move(open);
    }

    // Reads the open folder's entries: true at their end, false when the time is up first.
    bool readEntries(const QElapsedTimer& clock, qint64 maxMs) {
        FolderReader& reader = m_open->reader;
        while (reader.next()) {
            if (reader.isFolder()) {
                if (takesSubFolder(reader))
                    m_open->subFolders.emplace_back(reader.name().toByteArray());
            } else if (isListedFile(reader)) {
                m_open->fileNames.emplace_back(reader.name().toByteArray());
            }
            if (m_stopped || clock.hasExpired(maxMs))
                return false;
        }
        return true;
    }

    // The open folder is read: its sub-folders join the queue and its files are reported.
    void closeFolder() {
        const std::unique_ptr<OpenFolder> open = std::move(m_open);
        const FolderReader& reader = open->reader;
        if (reader.readError() != 0) {
            if (isGone(reader.readError()))
                return;
            m_trap.at(WalkStep::ReadFolder,
                      [&] { raiseReadError(open->prefix, reader.readError()); });
        }
        sortNaturally(open->subFolders);
        for (const NaturalName& name : open->subFolders)
            m_pending.push_back({open->folder.path + name.name() + '/', open->folder.depth + 1});
        sortNaturally(open->fileNames);
        QStringList files;
        files.reserve(qsizetype(open->fileNames.size()));
        for (const NaturalName& name : open->fileNames)
            files << open->prefix + pathFromBytes(name.name());
        ++m_foldersRead;
        m_filesFound += int(files.size());
        m_listed(open->prefix, files);
    }

    // The folders that hold a start folder, from its parent up to "/", as given and with links
    // resolved: a link below the start that leads to one of them would take the walk across
    // everything beside the start, up to the whole machine.
    void noteFoldersAbove(const QByteArray& start) {
        QByteArray resolved(PATH_MAX, '\0');
        QByteArrayList paths{withoutTrailingSeparators(start)};
        if (::realpath(paths.first().constData(), resolved.data()))
            paths << QByteArray(resolved.constData());
        for (QByteArray path : paths)
            while (path.size() > 1 && path.startsWith('/')) {
                path.truncate(std::max<qsizetype>(1, path.lastIndexOf('/')));
                struct stat about {};
                if (::stat(path.constData(), &about) == 0)
                    m_aboveStarts.insert({about.st_dev, about.st_ino});
            }
    }

    // A folder that holds a start folder, reached otherwise than on the way down to that start
    // (that is, through a link): the walk does not go up into it.
    bool holdsAStartFolder(const QByteArray& path, dev_t device, ino_t inode) const {
        if (m_aboveStarts.count({device, inode}) == 0)
            return false;
        return std::none_of(m_startPaths.begin(), m_startPaths.end(),
                            [&](const QByteArray& start) { return start.startsWith(path); });
    }

    void tellSystemFolder(const QByteArray& folder) {
        m_dialogs.inform(systemFolderText(pathFromBytes(withoutTrailingSeparators(folder))));
    }

    bool takesSubFolder(FolderReader& reader) const {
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
        if (reader.name().startsWith('~') || !matchesAPattern(reader.name()) ||
            !reader.isRegularFile())
            return false;
        return !reader.isDotName() || reader.attributes() != kHiddenArchive;
    }

    bool matchesAPattern(QByteArrayView name) const {
        return std::any_of(
            m_patterns.begin(), m_patterns.end(),
            [name](const WildcardPattern& pattern) { return pattern.matches(name); });
    }

    std::vector<WildcardPattern> m_patterns;
    Dialogs& m_dialogs;
    StepTrap<WalkStep> m_trap;
    const FolderListed m_listed;
    std::deque<PendingFolder> m_pending;
    std::unique_ptr<OpenFolder> m_open;
    std::set<std::pair<dev_t, ino_t>> m_entered;
    std::set<std::pair<dev_t, ino_t>> m_aboveStarts;
    QByteArrayList m_startPaths;
    KernelFileSystems m_kernelFileSystems;
    int m_foldersRead = 0;
    int m_filesFound = 0;
    bool m_stopped = false;
};

FolderWalk::FolderWalk(const QStringList& startFolders, const QString& pattern, Dialogs& dialogs,
                       const StepNumbers<WalkStep>& numbers, QObject* parent)
    : Job(parent),
      m_walk(std::make_unique<TreeWalk>(startFolders, QStringList{pattern}, dialogs, numbers,
                                        [this](const QString& folder, const QStringList& files) {
                                            emit folderListed(folder, files);
                                        })) {
    // A zero timer, not a posted call: the window's own timers and input get their turn
    // between two stretches of reading.
    m_steps.setSingleShot(true);
    m_steps.setInterval(0);
    connect(&m_steps, &QTimer::timeout, this, &FolderWalk::step);
}

FolderWalk::~FolderWalk() = default;

int FolderWalk::foldersRead() const {
    return m_walk->foldersRead();
}

int FolderWalk::filesFound() const {
    return m_walk->filesFound();
}

void FolderWalk::doStart() {
    m_steps.start();
}

void FolderWalk::doCancel() {
    m_walk->stop();
}

void FolderWalk::step() {
    // The timer stays off while the walk reads: a box it shows runs the event loop, and the
    // walk must not read on from there.
    const bool more = m_walk->readFor(kStepMs);
    emit progress(m_walk->foldersRead(), 0);
    if (more) {
        m_steps.start();
        return;
    }
    finish();
}

void walkFolderTrees(const QStringList& startFolders, const QString& pattern, Dialogs& dialogs,
                     const StepNumbers<WalkStep>& numbers, const FolderListed& listed,
                     const WalkWatch& watch) {
    walkFolderTrees(startFolders, QStringList{pattern}, dialogs, numbers, listed, watch);
}

void walkFolderTrees(const QStringList& startFolders, const QStringList& patterns, Dialogs& dialogs,
                     const StepNumbers<WalkStep>& numbers, const FolderListed& listed,
                     const WalkWatch& watch) {
    TreeWalk walk(startFolders, patterns, dialogs, numbers, listed);
    bool more = true;
    while (more) {
        more = walk.readFor(kStepMs);
        if (watch.progress)
            watch.progress(walk.foldersRead(), walk.filesFound());
    }
}

QString systemFolderText(const QString& folder) {
    return QCoreApplication::translate("FolderWalk",
                                       "The folder %1 belongs to the system and holds no pictures.")
        .arg(displayPath(folder));
}

bool passesAttributeFilter(int attributes, bool isRoot) {
    return isRoot || (attributes != kHiddenSystemFolder && attributes != kHiddenSystemLink);
}
