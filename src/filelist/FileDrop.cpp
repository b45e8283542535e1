/*
 * Turns drags and drops on the list's viewport into appended entries. An event filter reads each
 * drag's text/uri-list through droppedLocalPaths and refuses a drag that names no local file. A
 * drop that names some is accepted and handed to the list's DropQueue through addDroppedPaths,
 * which returns at once. localPathPart cuts each address to its still-encoded local path, which is
 * percent-decoded as bytes before it becomes a path. Errors while dragging over or dropping are
 * shown by runGuarded under the places given at installation.
 */
#include "FileDrop.h"

#include "FileListModel.h"
#include "platform/ErrorTrap.h"
#include "platform/PathBytes.h"

#include <QAbstractItemView>
#include <QDropEvent>
#include <QMimeData>
#include <QSysInfo>

namespace {
const QString kUriList = QStringLiteral("text/uri-list");

// "file:///p", "file://localhost/p", "file://<this machine>/p" or "file:/p" -> the raw "/p",
// still percent-encoded; anything else -> nothing.
QByteArray localPathPart(const QByteArray& uri) {
    if (!uri.toLower().startsWith("file:"))
        return {};
    QByteArray rest = uri.mid(5);
    // A '?' or '#' that belongs to a file name arrives percent-encoded and is only decoded later,
    // so cutting at the literal character loses no part of a name.
    for (const char endOfPath : {'?', '#'}) // a query or fragment is no part of a file's path
        if (const qsizetype end = rest.indexOf(endOfPath); end >= 0)
            rest.truncate(end);
    // With no authority, "file:/p" gives "/p", while a relative "file:p" gives nothing.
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
    // The whole uri-list is parsed again on every DragMove, so the answer always matches what
    // would be dropped.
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
    // No mime data, or no uri-list among it, gives an empty list.
    if (!data || !data->hasFormat(kUriList))
        return paths;
    // One address per line, lines ending in CR LF; "#" starts a comment line.
    for (const QByteArray& line : data->data(kUriList).split('\n')) {
        // Trimming also drops the CR left over from splitting on LF alone.
        const QByteArray uri = line.trimmed();
        if (uri.isEmpty() || uri.startsWith('#'))
            continue;
        // An address that is not local yields empty bytes, and so does one that decodes to
        // nothing; both are skipped.
        const QByteArray path = QByteArray::fromPercentEncoding(localPathPart(uri));
        if (!path.isEmpty())
            paths << pathFromBytes(path);
    }
    return paths;
}

Job* addDroppedPaths(const QStringList& paths, FileListModel& list, Dialogs& dialogs,
                     const ListEventPlaces& places) {
    return DropQueue::of(list).add(paths, dialogs, places);
}

FileDrop::FileDrop(FileListModel& list, Dialogs& dialogs, ListEventPlaces places, QObject* parent)
    : QObject(parent), m_list(list), m_dialogs(dialogs), m_places(std::move(places)) {}

bool FileDrop::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
        runGuarded(m_dialogs, m_places.dragOver,
                   [&] { acceptIfFiles(static_cast<QDropEvent*>(event)); });
        // Returning true consumes the event, so the view's own drag handling never sees it.
        return true;
    case QEvent::DragLeave:
        return true;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QStringList paths = droppedLocalPaths(drop->mimeData());
        // A drop that names no local file is refused and nothing is queued.
        if (paths.isEmpty()) {
            drop->ignore();
            return true;
        }
        // The drop is accepted before it is queued, so the source sees it taken even if queueing
        // raises an error, which runGuarded then shows.
        drop->acceptProposedAction();
        runGuarded(m_dialogs, m_places.drop,
                   [&] { addDroppedPaths(paths, m_list, m_dialogs, m_places); });
        return true;
    }
    default:
        // Every other event goes on to the viewport unchanged.
        return QObject::eventFilter(watched, event);
    }
}

void installFileDrop(QAbstractItemView* view, FileListModel& list, Dialogs& dialogs,
                     const ListEventPlaces& places) {
    // The list takes drops but never starts a drag of its own to the outside.
    view->setDragDropMode(QAbstractItemView::DropOnly);
    view->setAcceptDrops(true);
    view->viewport()->setAcceptDrops(true);
    // The filter is a child of the viewport, so it is deleted along with it.
    view->viewport()->installEventFilter(new FileDrop(list, dialogs, places, view->viewport()));
}
