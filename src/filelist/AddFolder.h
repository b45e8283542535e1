#pragma once

#include "fs/FolderWalk.h"
#include "platform/ErrorTrap.h"
#include "platform/Job.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class Dialogs;
class FileListModel;
class BusyState;
class ProgressDisplay;

// The steps of "Add All", in their order.
enum class AddFolderStep {
    AskExtension,
    RememberExtension,
    CheckExtension,
    AskFolder,
    CheckFolder,
    RememberFolder,
    MarkBusy,
    StartWalk,
    ListFound,
    PutBusyBack,
};

// Where a search's errors are numbered: its own steps and those of its walk.
struct FolderSearchNumbers {
    StepNumbers<AddFolderStep> search;
    StepNumbers<WalkStep> walk;
};

// Makes the walk a search goes by, a child of parent, not yet started: a FolderWalk of the
// folder trees below the start folders for the files that match a wildcard pattern (tests pass
// a stand-in).
using PictureSearch = std::function<FolderWalk*(
    const QStringList& startFolders, const QString& pattern, Dialogs& dialogs,
    const StepNumbers<WalkStep>& numbers, QObject* parent)>;

// "Add All JPG File(s) In Folder" as a job. start() asks for an extension and a folder (both
// remembered), then makes the window busy, starts a walk of the folder and every folder below
// it, breadth first, and returns; the walk goes on from the event loop. When it ends the files
// it found are appended to the list, and the busy state is put back as it was before (a
// conversion that was waiting stays busy). Errors show the box numbered by the numbers given,
// and the next step runs. finished() follows once the last step has run: within start() when a
// question was cancelled, else when the walk has ended; never when the list is gone first (make
// the search a child of the list, and it ends with it).
//
// A search that takes longer than half a second tells on the progress display how many folders
// it has read and pictures it has found, and the display gets its text and value back at the
// end. cancel() ends the walk early; the pictures found until then are added. progress may be
// null: nothing is shown.
class FolderSearch : public Job {
    Q_OBJECT
public:
    FolderSearch(Dialogs& dialogs, FolderSearchNumbers numbers, BusyState& busy,
                 FileListModel& list, ProgressDisplay* progress = nullptr,
                 QObject* parent = nullptr);
    ~FolderSearch() override;

    // The walk to search with instead of a FolderWalk of the chosen folder (tests). Before start.
    void searchWith(PictureSearch search) { m_makeWalk = std::move(search); }
    // The pictures the search appended to the list: its result.
    const QStringList& picturesFound() const { return m_pictures; }

private:
    class ShownCount;

    void doStart() override;
    void doCancel() override;
    void startWalk(const QString& folder, const QString& extension);
    void end();

    Dialogs& m_dialogs;
    const FolderSearchNumbers m_numbers;
    BusyState& m_busy;
    FileListModel& m_list;
    std::unique_ptr<ShownCount> m_shown;
    PictureSearch m_makeWalk;
    FolderWalk* m_walk = nullptr;
    bool m_busyBefore = false;
    QStringList m_pictures;
};
