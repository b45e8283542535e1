#include "FileDrop.h"

#include "AddFolder.h"
#include "FileListModel.h"
#include "fs/Attributes.h"
#include "fs/FolderWalk.h"
#include "platform/ErrorTrap.h"
#include "platform/PathBytes.h"

#include <QAbstractItemView>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QMimeData>
#include <QSysInfo>

#include <utility>

namespace {
const QString kUriList = QStringLiteral("text/uri-list");

// "file:///p", "file://localhost/p", "file://<this machine>/p" or "file:/p" -> the raw "/p",
// still percent-encoded; anything else -> nothing.
QByteArray localPathPart(const QByteArray& uri) {
    if (!uri.toLower().startsWith("file:"))
        return {};
    QByteArray rest = uri.mid(5);
    for (const char endOfPath : {'?', '#'}) // a query or fragment is no part of a file's path
        if (const qsizetype end = rest.indexOf(endOfPath); end >= 0)
            rest.truncate(end);
    if (!rest.startsWith("//"))
        return rest.startsWith('/') ? rest : QByteArray();
    const qsizetype pathStart = rest.indexOf('/', 2);
    if (pathStart < 0)
        return {};
    const QByteArray host = rest.mid(2, pathStart - 2).toLower();
    if (!host.isEmpty() && host != "localhost" &&
        host != QSysInfo::machineHostName().toLower().toUtf8())
        return {};
    return rest.mid(pathStart);
}

void acceptIfFiles(QDropEvent* event) {
    if (droppedLocalPaths(event->mimeData()).isEmpty()) {
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
    } else {
        event->acceptProposedAction(); // the effect the source offers stays
    }
}
} // namespace

QStringList droppedLocalPaths(const QMimeData* data) {
    QStringList paths;
    if (!data || !data->hasFormat(kUriList))
        return paths;
    // One address per line, lines ending in CR LF; "#" starts a comment line.
    for (const QByteArray& line : data->data(kUriList).split('\n')) {
        const QByteArray uri = line.trimmed();
        if (uri.isEmpty() || uri.startsWith('#'))
            continue;
        const QByteArray path = QByteArray::fromPercentEncoding(localPathPart(uri));
        if (!path.isEmpty())
            paths << pathFromBytes(path);
    }
    return paths;
}

namespace {
// A big drop is looked at in slices: the window gets a turn whenever this much time has passed
// or this many paths were looked at, and the list hears of the slice's rows in one insertion.
constexpr qint64 kSliceMs = 10;
constexpr int kSlicePaths = 2000;
} // namespace

void addDroppedPaths(const QStringList& paths, FileListModel& list, Dialogs& dialogs,
                     const QString& place) {
    DropQueue::of(list).add(paths, dialogs, place);
}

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

void DropQueue::add(const QStringList& paths, Dialogs& dialogs, const QString& place) {
    const bool wasIdle = !isAdding();
    m_drops.push_back({paths, &dialogs, place, folderWalkCancelCheck()});
    if (!wasIdle)
        return; // the drop under way adds this one after its own
    m_steps.start();
    emit addingStarted();
}

void DropQueue::step() {
    if (m_drops.empty())
        return;
    Drop& drop = m_drops.front();
    bool failed = true;
    runGuarded(*drop.dialogs, drop.place, [&] {
        addSlice(drop);
        failed = false;
    });
    if (failed) {
        // The error box names this drop; the ones waiting behind it are not added.
        m_drops.clear();
    } else if (m_walk) {
        return; // the walk goes on by itself, and its end brings the next slice
    } else if (drop.next >= drop.paths.size() || drop.cancelled()) {
        m_drops.pop_front();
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
    while (drop.next < drop.paths.size() && !drop.cancelled()) {
        const QString& path = drop.paths.at(drop.next++);
        if (lookUpPath(path).isFolder) {
            m_list.appendPaths(slice);
            walkFolder(path, *drop.dialogs);
            return;
        }
        slice << path;
        if (slice.size() >= kSlicePaths || sliceTime.hasExpired(kSliceMs))
            break;
    }
    m_list.appendPaths(slice);
}

void DropQueue::walkFolder(const QString& folder, Dialogs& dialogs) {
    auto* walk = new FolderWalk({folder}, QStringLiteral("*.*"), dialogs, this);
    m_walk = walk;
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
    endWithFolderWalks(walk);
    walk->start();
}

FileDrop::FileDrop(FileListModel& list, Dialogs& dialogs, ListEventPlaces places, QObject* parent)
    : QObject(parent), m_list(list), m_dialogs(dialogs), m_places(std::move(places)) {}

bool FileDrop::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
        runGuarded(m_dialogs, m_places.dragOver,
                   [&] { acceptIfFiles(static_cast<QDropEvent*>(event)); });
        return true;
    case QEvent::DragLeave:
        return true;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QStringList paths = droppedLocalPaths(drop->mimeData());
        if (paths.isEmpty()) {
            drop->ignore();
            return true;
        }
        drop->acceptProposedAction();
        runGuarded(m_dialogs, m_places.drop,
                   [&] { addDroppedPaths(paths, m_list, m_dialogs, m_places.drop); });
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}

void installFileDrop(QAbstractItemView* view, FileListModel& list, Dialogs& dialogs,
                     const ListEventPlaces& places) {
    // The list takes drops but never starts a drag of its own to the outside.
    view->setDragDropMode(QAbstractItemView::DropOnly);
    view->setAcceptDrops(true);
    view->viewport()->setAcceptDrops(true);
    view->viewport()->installEventFilter(new FileDrop(list, dialogs, places, view->viewport()));
}
