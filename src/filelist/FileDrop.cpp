#include "FileDrop.h"

#include "AddFolder.h"
#include "FileListModel.h"
#include "fs/Attributes.h"
#include "fs/FolderWalk.h"
#include "platform/ErrorTrap.h"
#include "platform/PathBytes.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QMimeData>
#include <QSysInfo>

#include <deque>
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

struct PendingDrop {
    QStringList paths;
    FileListModel* list;
    Dialogs* dialogs;
    std::function<bool()> cancelled;
};

// Drops made while an earlier one is still being added wait for it, so that every drop's
// entries stay together and in their order.
std::deque<PendingDrop> g_pendingDrops;
bool g_dropping = false;

void addDropped(const PendingDrop& drop) {
    QStringList slice;
    int slicePaths = 0;
    QElapsedTimer sliceTime;
    sliceTime.start();
    const auto endSlice = [&] {
        drop.list->appendPaths(slice);
        slice.clear();
        slicePaths = 0;
    };
    WalkWatch watch;
    watch.cancelled = drop.cancelled;
    for (const QString& path : drop.paths) {
        if (drop.cancelled())
            break;
        if (lookUpPath(path).isFolder) {
            endSlice();
            drop.list->appendPaths(
                picturesInTree({path}, QStringLiteral("*.*"), *drop.dialogs, watch));
            sliceTime.restart(); // the walk gave the window its turns
            continue;
        }
        slice << path;
        if (++slicePaths >= kSlicePaths || sliceTime.hasExpired(kSliceMs)) {
            endSlice();
            QCoreApplication::processEvents();
            sliceTime.restart();
        }
    }
    endSlice();
}
} // namespace

void DropPaths(const QStringList& paths, FileListModel& list, Dialogs& dialogs) {
    g_pendingDrops.push_back({paths, &list, &dialogs, folderWalkCancelCheck()});
    if (g_dropping)
        return; // the drop under way adds this one after its own
    g_dropping = true;
    try {
        while (!g_pendingDrops.empty()) {
            const PendingDrop drop = std::move(g_pendingDrops.front());
            g_pendingDrops.pop_front();
            addDropped(drop);
        }
    } catch (...) {
        // The error box names this drop; the ones waiting behind it are not added.
        g_pendingDrops.clear();
        g_dropping = false;
        throw;
    }
    g_dropping = false;
}

FileDrop::FileDrop(FileListModel& list, Dialogs& dialogs, QObject* parent)
    : QObject(parent), m_list(list), m_dialogs(dialogs) {}

bool FileDrop::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
        runGuarded(m_dialogs, QStringLiteral("ListView1_OLEDragOver"),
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
        runGuarded(m_dialogs, QStringLiteral("ListView1_OLEDragDrop"),
                   [&] { DropPaths(paths, m_list, m_dialogs); });
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}

void installFileDrop(QAbstractItemView* view, FileListModel& list, Dialogs& dialogs) {
    // The list takes drops but never starts a drag of its own to the outside.
    view->setDragDropMode(QAbstractItemView::DropOnly);
    view->setAcceptDrops(true);
    view->viewport()->setAcceptDrops(true);
    view->viewport()->installEventFilter(new FileDrop(list, dialogs, view->viewport()));
}
