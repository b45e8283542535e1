#pragma once

#include "platform/ErrorTrap.h"
#include "platform/Job.h"

#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

class Dialogs;
class TreeWalk;

// The steps of a walk that can fail in a way the user is shown: reading a folder.
enum class WalkStep { ReadFolder };

// What a walk reports for each folder whose files it listed: the folder (ending with "/") and
// the full paths of the files found in it that the folder adders take.
using FolderListed = std::function<void(const QString& folder, const QStringList& files)>;

// How the caller of a walk that runs to its end in one go follows it. Optional.
struct WalkWatch {
    // Told after each stretch of reading how many folders the walk has read and how many files
    // it has found so far, so that a long walk can show it is busy.
    std::function<void(int foldersRead, int filesFound)> progress;
};

// The rules of every walk, whether it runs in steps (FolderWalk) or in one go
// (walkFolderTrees):
//
// The trees below the start folders are walked in one breadth-first pass and each folder is
// reported in walk order: the start folders first, in their order, then every folder one level
// down, then two levels down, the children of earlier parents first and the children of one
// parent in natural name order (NaturalOrder.h). Each folder is read once, and its sub-folders
// and files come from that one reading; the files of one folder are reported in natural name
// order too.
//
// Files: those whose names match the pattern, or one of the patterns (see WildcardPattern), that
// are regular files after following links, that do not begin with "~" and are not exactly
// hidden + archive (a writable dot-file). Paths carry single separators, also below "/".
//
// Folders left out, with everything below them: hidden system folders (attribute word exactly
// 22 or 1046), names with control characters (below 32, 127 to 159), folders entered already in
// this walk (same device and inode, so link cycles end), folders that hold a start folder when
// a link below it leads there (a link to "/" or to a folder above), folders on the kernel's own
// file systems (KernelFileSystems.h), also when a link leads there, and folders that cannot be read
// or are gone by the time they are read. A start folder that is not a folder is still reported,
// with no files; a start folder on a kernel file system is not, and the user is told why. Any
// other failure to read a folder shows the error box with the tag and number the caller gives the
// walk's step, and the walk goes on with what it found.

// A walk that goes on by itself from the event loop, as a job: start() returns at once, and
// each turn of the loop reads for at most about 10 ms (finishing a large folder over several
// turns) before it hands the loop back, so the window stays responsive. Between two turns
// anything may happen, a cancel included. A box the walk shows holds it until the box is
// answered. After each turn's reading progress() tells the folders read so far (of an unknown
// total); finished() follows once it has read everything, or at the next turn after a cancel.
// A cancelled walk reads no more folders; what it reported stays reported (the folder being
// read is not reported).
class FolderWalk : public Job {
    Q_OBJECT
public:
    FolderWalk(const QStringList& startFolders, const QString& pattern, Dialogs& dialogs,
               const StepNumbers<WalkStep>& numbers, QObject* parent = nullptr);
    ~FolderWalk() override;

    int foldersRead() const;
    int filesFound() const;

signals:
    void folderListed(const QString& folder, const QStringList& files);

private:
    void doStart() override;
    void doCancel() override;
    void step();

    std::unique_ptr<TreeWalk> m_walk;
    QTimer m_steps;
};

// The same walk run to its end at once, without the event loop (the command line has no window
// to keep alive); the watch hears its progress.
void walkFolderTrees(const QStringList& startFolders, const QString& pattern, Dialogs& dialogs,
                     const StepNumbers<WalkStep>& numbers, const FolderListed& listed,
                     const WalkWatch& watch = WalkWatch());
// The same, taking the files whose names match any of the patterns.
void walkFolderTrees(const QStringList& startFolders, const QStringList& patterns, Dialogs& dialogs,
                     const StepNumbers<WalkStep>& numbers, const FolderListed& listed,
                     const WalkWatch& watch = WalkWatch());

// What the user is told of a start folder on a kernel file system.
QString systemFolderText(const QString& folder);

// The hidden-system-folder filter: exactly 22 or 1046 is left out, unless it is the root.
bool passesAttributeFilter(int attributes, bool isRoot);
