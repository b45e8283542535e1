#include "FileDrop.h"

#include "AddFolder.h"
#include "FileListModel.h"
#include "platform/ErrorTrap.h"
#include "fs/Attributes.h"
#include "fs/FileListing.h"
#include "fs/FolderWalk.h"
#include "platform/RuntimeError.h"

#include <QAbstractItemView>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include <optional>

namespace {
bool isFolder(const QString& path) {
    const PathStatus status = lookUpPath(path);
    return status.exists && (status.attributes & FileAttribute::Directory);
}

// One dropped folder: walked on its own, so a second folder of the same drop does not list
// the first one's files again.
void dropFolder(const QString& dropped, FileListModel& list, Dialogs& dialogs) {
    QStringList folders{dropped + QLatin1Char('/')};
    GetSubDirectories2016(folders, true, dialogs);
    std::optional<RuntimeError> firstFailure;
    for (const QString& entry : std::as_const(folders)) {
        const QString folder = entry.chopped(1);
        try {
            list.appendPaths(
                folderFilesToList(folder, GetFilesInFolder(folder, QStringLiteral("*.*"))));
        } catch (const RuntimeError& e) {
            if (!firstFailure)
                firstFailure = e;
        }
    }
    if (firstFailure)
        throw *firstFailure;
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
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            paths << url.toLocalFile();
    return paths;
}

void DropPaths(const QStringList& paths, FileListModel& list, Dialogs& dialogs) {
    std::optional<RuntimeError> firstFailure;
    for (const QString& path : paths) {
        if (!isFolder(path)) {
            list.AppendPath(path);
            continue;
        }
        try {
            dropFolder(path, list, dialogs);
        } catch (const RuntimeError& e) {
            if (!firstFailure)
                firstFailure = e;
        }
    }
    if (firstFailure)
        throw *firstFailure;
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
