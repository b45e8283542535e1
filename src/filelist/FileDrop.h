#pragma once

#include "DropQueue.h"
#include "ListEventPlaces.h"

#include <QObject>
#include <QStringList>

class Dialogs;
class FileListModel;
class Job;
class QAbstractItemView;
class QMimeData;

// Makes the list view a drop target for files and folders from the file manager. Drops that
// carry no local files are refused while they are dragged over the list. An error while one is
// dragged over or dropped names its place from places.
void installFileDrop(QAbstractItemView* view, FileListModel& list, Dialogs& dialogs,
                     const ListEventPlaces& places);

// The local files and folders a drop carries, in the order the source put them: the "file:"
// addresses of its text/uri-list, percent-decoded from their bytes, so that a name that is not
// UTF-8 names its file.
QStringList droppedLocalPaths(const QMimeData* data);

// Appends the dropped paths in order: a file as it is; a folder by every file in it and in all
// folders below it (as a FolderWalk finds them), each folder of the drop walked on its own.
// Also how the paths named on the command line reach the window's list. Returns at once with
// the drop, a job the list's DropQueue adds from the event loop. An error names places.drop.
Job* addDroppedPaths(const QStringList& paths, FileListModel& list, Dialogs& dialogs,
                     const ListEventPlaces& places);

// Watches the list's viewport for drags and drops; installed by installFileDrop.
class FileDrop : public QObject {
    Q_OBJECT
public:
    FileDrop(FileListModel& list, Dialogs& dialogs, ListEventPlaces places, QObject* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FileListModel& m_list;
    Dialogs& m_dialogs;
    ListEventPlaces m_places;
};
