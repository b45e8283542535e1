#pragma once

#include "ListEventPlaces.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <deque>

class Dialogs;
class FileListModel;
class FolderWalk;
class Job;

// The drops on one list that are still being added, each after the one before it, so that every
// drop's entries stay together and in their order. A drop of many paths never holds the window
// up for long: the paths are looked at in slices of at most 2,000 or 10 ms, with a turn of the
// event loop after each, and a folder is walked in steps; the list hears of each slice's rows,
// and of each stretch of a walk's, in one insertion. Each drop is a job, alive from add() until
// its last path is added: cancelling it ends it (and the walk of its folder) at the next turn,
// what it added staying. A child of the list: it goes with it, and its drops with it.
class DropQueue : public QObject {
    Q_OBJECT
public:
    // The list's queue, made with the first drop.
    static DropQueue& of(FileListModel& list);

    // Queues the drop and returns it, started; an error names places.drop, a folder that cannot
    // be read is numbered by places.folderWalk.
    Job* add(const QStringList& paths, Dialogs& dialogs, const ListEventPlaces& places);
    // True while a drop is waiting or being added.
    bool isAdding() const { return !m_drops.empty(); }

signals:
    // A drop was queued; it is alive until it has been added or cancelled.
    void dropQueued(Job* drop);
    // The last drop waiting has been added.
    void allAdded();

private:
    class Drop;

    explicit DropQueue(FileListModel& list);
    // Looks at the next slice of paths, or starts the walk of a folder among them.
    void step();
    void addSlice(Drop& drop);
    void walkFolder(const QString& folder, Drop& drop);
    // The first drop is done with: it leaves the queue and finishes.
    void endFirstDrop();

    FileListModel& m_list;
    std::deque<Drop*> m_drops;
    QTimer m_steps;
    QPointer<FolderWalk> m_walk; // the folder of the first drop being walked
    QStringList m_walked;        // what the walk listed since the list last heard
};
