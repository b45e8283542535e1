#include "DropQueue.h"

#include "FileListModel.h"
#include "fs/Attributes.h"
#include "fs/FolderWalk.h"
#include "platform/ErrorTrap.h"
#include "platform/Job.h"

#include <QElapsedTimer>

#include <utility>

namespace {
// A big drop is looked at in slices: the window gets a turn whenever this much time has passed
// or this many paths were looked at, and the list hears of the slice's rows in one insertion.
constexpr qint64 kSliceMs = 10;
constexpr int kSlicePaths = 2000;
} // namespace

// One drop: its paths and where it tells of an error. The queue does its work; the drop only
// says whether it was cancelled, and ends the walk of its folder when it is.
class DropQueue::Drop : public Job {
public:
    Drop(QStringList dropped, Dialogs& shownTo, ListEventPlaces where, QObject* parent)
        : Job(parent), paths(std::move(dropped)), dialogs(shownTo), places(std::move(where)) {}

    const QStringList paths;
    Dialogs& dialogs;
    const ListEventPlaces places;
    qsizetype next = 0;        // the first path not looked at yet
    QPointer<FolderWalk> walk; // the walk of one of its folders, while there is one

    void end() { finish(); }

private:
    void doStart() override {} // the queue adds it in its turn
    void doCancel() override {
        if (walk)
            walk->cancel();
    }
};

DropQueue& DropQueue::of(FileListModel& list) {
    if (auto* queue = list.findChild<DropQueue*>(QString(), Qt::FindDirectChildrenOnly))
        return *queue;
    return *new DropQueue(list);
}

DropQueue::DropQueue(FileListModel& list) : QObject(&list), m_list(list) {
    // A zero timer, not a posted call: the window's own timers and input get their turn
    // between two slices.
    m_steps.setSingleShot(true);
    m_steps.setInterval(0);
    connect(&m_steps, &QTimer::timeout, this, &DropQueue::step);
}

Job* DropQueue::add(const QStringList& paths, Dialogs& dialogs, const ListEventPlaces& places) {
    const bool wasIdle = !isAdding();
    auto* drop = new Drop(paths, dialogs, places, this);
    drop->setAutoDelete(true);
    m_drops.push_back(drop);
    drop->start();
    emit dropQueued(drop);
    if (wasIdle)
        m_steps.start(); // else the drop under way adds this one after its own
    return drop;
}

void DropQueue::endFirstDrop() {
    Drop* drop = m_drops.front();
    m_drops.pop_front();
    drop->end();
}

void DropQueue::step() {
    if (m_drops.empty())
        return;
    Drop& drop = *m_drops.front();
    bool failed = true;
    runGuarded(drop.dialogs, drop.places.drop, [&] {
        addSlice(drop);
        failed = false;
    });
    if (failed) {
        // The error box names this drop; the ones waiting behind it are not added.
        while (!m_drops.empty())
            endFirstDrop();
    } else if (m_walk) {
        return; // the walk goes on by itself, and its end brings the next slice
    } else if (drop.next >= drop.paths.size() || drop.wasCancelled()) {
        endFirstDrop();
    }
    if (m_drops.empty())
        emit allAdded();
    else
        m_steps.start();
}

void DropQueue::addSlice(Drop& drop) {
    QStringList slice;
    QElapsedTimer sliceTime;
    sliceTime.start();
    while (drop.next < drop.paths.size() && !drop.wasCancelled()) {
        const QString& path = drop.paths.at(drop.next++);
        if (lookUpPath(path).isFolder) {
            m_list.appendPaths(slice);
            walkFolder(path, drop);
            return;
        }
        slice << path;
        if (slice.size() >= kSlicePaths || sliceTime.hasExpired(kSliceMs))
            break;
    }
    m_list.appendPaths(slice);
}

void DropQueue::walkFolder(const QString& folder, Drop& drop) {
    auto* walk =
        new FolderWalk({folder}, QStringLiteral("*.*"), drop.dialogs, drop.places.folderWalk, this);
    m_walk = walk;
    drop.walk = walk;
    connect(walk, &FolderWalk::folderListed, this,
            [this](const QString&, const QStringList& files) { m_walked += files; });
    const auto tellList = [this] { m_list.appendPaths(std::exchange(m_walked, {})); };
    connect(walk, &FolderWalk::progress, this, tellList);
    connect(walk, &FolderWalk::finished, this, [this, walk, tellList] {
        tellList();
        walk->deleteLater();
        m_walk = nullptr;
        m_steps.start();
    });
    walk->start();
}
