#pragma once

#include "filelist/BusyState.h"

#include <QCursor>
#include <QWidget>

#include <array>
#include <memory>

class Converter;
class Dialogs;
struct Environment;
class FileListModel;
class Job;
class ListView;
class LiveJobs;
class ProgressBar;
class QAction;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class RunController;
class RunInput;
struct IconSize;
struct RunOptions;

// The window's client area: the file list, the buttons that fill it, the size and save options,
// "Start Converting" and the progress bar. Each control keeps the object name it was designed
// with (DesignedNames.h); the work behind a control belongs to the room that owns it, and the
// run to RunController.
class MainPanel : public QWidget, public BusyState {
    Q_OBJECT
public:
    MainPanel(Dialogs& dialogs, const Environment& environment, QWidget* parent = nullptr);
    ~MainPanel() override;

    static constexpr int kClientWidth = 536;
    static constexpr int kClientHeight = 503;
    // The design's unit: a pixel is 15 twips.
    static constexpr int kTwipsPerPixel = 15;

    // The commands the buttons and the menus share: a menu shows the same action a button
    // triggers. Start and Stop are two: the start button is both, by turns.
    enum class Command { AddPictures, AddFolder, LoadSamples, ClearList, Start, Stop };
    QAction* action(Command command) const { return m_actions.at(std::size_t(command)); }

    // Start-up: skin, pointers, sample record, caption, the list's column, and the stored
    // options put back into the controls. Runs once, before the window is shown.
    void load();
    // Closing the window ends the program at once: every setting is already on disk.
    void unload();

    // Busy: a run waits for its converter or a folder is being searched (see BusyState).
    bool isBusy() const override { return m_busy; }
    void setBusy(bool busy) override;
    // A run or a folder search is under way, which Stop ends: a job of the window is alive.
    bool isWorking() const;

    FileListModel& fileList() { return *m_list; }

    // Sets an option button in code, raising its click as a user's click would.
    void setOptionValue(QRadioButton* option, bool value);

    bool isConverting() const;
    // Adds pictures and folders (walked) as a drop on the list would: from the event loop,
    // after any drop still being added.
    void addPaths(const QStringList& paths);
    // The converter the runs use instead of the program's own workers (a fake one, in tests);
    // none puts the workers back.
    void useConverter(Converter* converter);
    // The ImageMagick version the window's workers greeted it with; "" before they started.
    QString converterLibraryVersion() const;
    // Starts the workers the runs will use, without waiting: converterLibraryVersionKnown()
    // follows once one has greeted.
    void startConverterWorkers();
    // What a run started now would be given: the size the options select and the stored choices.
    RunOptions runOptions() const;
    // The entry the user is looking at: the current one of the list, else the first; "" for an
    // empty list.
    QString currentOrFirstEntry() const;

signals:
    // A run has begun / ended (also when it ended at once: no files, no folder).
    void conversionStarted();
    void conversionFinished();
    // "Add All" or a drop is asking or searching a folder tree, until the search has ended and
    // its pictures are listed: Stop ends the search.
    void folderSearchStarted();
    void folderSearchFinished();
    // A run or a folder search began, or the last one under way ended.
    void workingChanged(bool working);
    // A converter was started for the entry at position (1-based).
    void pictureStarted(int position, const QString& source);
    void converterLibraryVersionKnown(const QString& version);
    // Something that decides what the next icon looks like has changed: the size option, the
    // typed size, or which entry of the list is the current one.
    void iconChoicesChanged();

public slots:
    void addPictures();
    // "Start Converting"; while a run goes the same button reads "Stop" and stops it.
    void startOrStop();
    void addFolder();
    void clearList();
    void loadSamples();
    void chooseOutputFolder();
    void saveToFolderChosen();
    void saveBesideChosen();
    // Size option 1 to 6 (the preset sizes) or 7 ("User-Defined:") was chosen.
    void sizeOptionChosen(int option);
    void outputFolderEdited();
    void typedSizeEdited();
    // The running conversion starts no more pictures; those in hand are finished. A second
    // Stop abandons them. A folder search under way ends with what it found.
    void stopConverting();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    enum class Hover { Arrow, Hand };

    void buildControls();
    void buildActions();
    void nameControlsForScreenReaders();
    void setTabOrder();
    void connectHandlers();
    void applySkin();
    void restoreSizeOption();
    void raiseOptionClick(QRadioButton* option);
    void hover(Hover shape);
    void showPointer();
    // The window's jobs: Stop and the "working" state follow those alive.
    void followRun(Job* run);
    void followSearch(Job* search);
    void saveOptionChosen(const QString& handler);
    IconSize selectedIconSize() const;
    // The typed size shows whether it can be used while it is typed.
    void markTypedSize();

    Dialogs& m_dialogs;
    const Environment& m_environment;
    bool m_busy = false;
    Hover m_hover = Hover::Arrow;
    QCursor m_handPointer{Qt::PointingHandCursor};
    LiveJobs* m_jobs = nullptr; // runs, folder searches and drops under way
    std::array<QAction*, 6> m_actions{};
    // What a run reads afresh for each picture: the list and the save options.
    std::unique_ptr<RunInput> m_runInput;
    RunController* m_run = nullptr;

    FileListModel* m_list = nullptr;
    ListView* m_listView = nullptr;
    ProgressBar* m_progressBar = nullptr;
    QGroupBox* m_sizeBox = nullptr;
    QGroupBox* m_outputFolderBox = nullptr;
    QGroupBox* m_saveBox = nullptr;
    std::array<QRadioButton*, 6> m_presetSizeOptions{};
    QRadioButton* m_typedSizeOption = nullptr;
    QRadioButton* m_saveToFolderOption = nullptr;
    QRadioButton* m_saveBesideOption = nullptr;
    QLineEdit* m_outputFolder = nullptr;
    QLineEdit* m_typedSize = nullptr;
    QPushButton* m_addPicturesButton = nullptr;
    QPushButton* m_startButton = nullptr;
    QPushButton* m_addFolderButton = nullptr;
    QPushButton* m_clearButton = nullptr;
    QPushButton* m_samplesButton = nullptr;
    QPushButton* m_browseButton = nullptr;
};
