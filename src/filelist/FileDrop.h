#pragma once

#include <QObject>
#include <QStringList>

class Dialogs;
class FileListModel;
class QAbstractItemView;
class QMimeData;

// Makes the list view a drop target for files and folders from the file manager. Drops that
// carry no local files are refused while they are dragged over the list.
void installFileDrop(QAbstractItemView* view, FileListModel& list, Dialogs& dialogs);

// The local files and folders a drop carries, in the order the source put them: the "file:"
// addresses of its text/uri-list, percent-decoded from their bytes, so that a name that is not
// UTF-8 names its file.
QStringList droppedLocalPaths(const QMimeData* data);

// Appends the dropped paths in order: a file as it is; a folder by every file in it and in all
// folders below it (as picturesInTree finds them), each folder of the drop walked on its own.
// Also how the paths named on the command line reach the window's list.
//
// A drop of many paths never holds the window up for long: the paths are looked at in slices,
// with a turn of the event loop after each, and the list hears of each slice's rows at once.
// A drop made meanwhile is added after this one, and cancelFolderWalks() ends the drop (what
// was added stays).
void DropPaths(const QStringList& paths, FileListModel& list, Dialogs& dialogs);

// Watches the list's viewport for drags and drops; installed by installFileDrop.
class FileDrop : public QObject {
    Q_OBJECT
public:
    FileDrop(FileListModel& list, Dialogs& dialogs, QObject* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FileListModel& m_list;
    Dialogs& m_dialogs;
};
