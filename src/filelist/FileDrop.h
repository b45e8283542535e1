#pragma once

#include "ListEventPlaces.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <functional>

class Dialogs;
class FileListModel;
class FolderWalk;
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
// Also how the paths named on the command line reach the window's list. Returns at once: the
// list's DropQueue adds them from the event loop. An error names place.
void addDroppedPaths(const QStringList& paths, FileListModel& list, Dialogs& dialogs,
                     const QString& place);

// The drops on one list that are still being added, each after the one before it, so that every
// drop's entries stay together and in their order. A drop of many paths never holds the window
// up for long: the paths are looked at in slices of at most 2,000 or 10 ms, with a turn of the
// event loop after each, and a folder is walked in steps; the list hears of each slice's rows,
// and of each stretch of a walk's, in one insertion. cancelFolderWalks() ends the drops made
// before it (what was added stays). A child of the list: it goes with it.
class DropQueue : public QObject {
    Q_OBJECT
public:
    // The list's queue, made with the first drop.
    static DropQueue& of(FileListModel& list);

    void add(const QStringList& paths, Dialogs& dialogs, const QString& place);
    // True while a drop is waiting or being added.
    bool isAdding() const { return !m_drops.empty(); }

signals:
    // A drop arrived while none was being added; allAdded follows once the last one is in.
    void addingStarted();
    // The last drop waiting has been added.
    void allAdded();

private:
    struct Drop {
        QStringList paths;
        Dialogs* dialogs;
        QString place; // where an error while adding it is said to have happened
        std::function<bool()> cancelled;
        qsizetype next = 0; // the first path not looked at yet
    };

    explicit DropQueue(FileListModel& list);
    // Looks at the next slice of paths, or starts the walk of a folder among them.
    void step();
    void addSlice(Drop& drop);
    void walkFolder(const QString& folder, Dialogs& dialogs);

    FileListModel& m_list;
    std::deque<Drop> m_drops;
    QTimer m_steps;
    QPointer<FolderWalk> m_walk; // the folder of the first drop being walked
    QStringList m_walked;        // what the walk listed since the list last heard
};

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
