#pragma once

#include "platform/MousePointer.h"

#include <QCursor>
#include <QPalette>
#include <QSet>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class ConversionEngine;
class RunInput;
class Converter;
class WorkerPool;
class Dialogs;
struct IconSize;
struct PictureResult;
struct RunOptions;
struct RunReport;
class ErrorTrap;
struct Environment;
class FileListModel;
class ListView;
class ProgressBar;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The main window: the file list, the buttons that fill it, the size and save options, "Start
// Converting" and the progress bar. Handlers keep their control-and-event names and hand the
// work to the subsystem that owns it.
class Form1 : public QWidget, public MousePointerOwner {
    Q_OBJECT
public:
    Form1(Dialogs& dialogs, const Environment& environment, QWidget* parent = nullptr);
    ~Form1() override;

    static constexpr int kClientWidth = 536;
    static constexpr int kClientHeight = 503;

    // Start-up: skin, pointers, sample record, caption, the list's column, and the stored
    // options put back into the controls. Runs once, before the window is shown.
    void Form_Load();
    // Closing the window ends the program at once: every setting is already on disk.
    void Form_Unload();

    int mousePointer() const override { return m_mousePointer; }
    void setMousePointer(int code) override;
    bool hasCustomPointer() const { return m_hasCustomPointer; }

    FileListModel& fileList() { return *m_list; }

    // Sets an option button in code, raising its click as a user's click would.
    void setOptionValue(QRadioButton* option, bool value);

    bool isConverting() const { return m_isConverting; }
    // Adds pictures and folders (walked) as a drop on the list would: from the event loop,
    // after any drop still being added.
    void addPaths(const QStringList& paths);
    // The converter the runs use instead of the program's own workers (a fake one, in tests);
    // none puts the workers back.
    void useConverter(Converter* converter) { m_converter = converter; }
    // The ImageMagick version the window's workers greeted it with; "" before the first run.
    QString converterLibraryVersion() const;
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
    // A converter was started for the entry at position (1-based).
    void pictureStarted(int position, const QString& source);
    // Something that decides what the next icon looks like has changed: the size option, the
    // typed size, or which entry of the list is the current one.
    void iconChoicesChanged();

public slots:
    void PushButton1_Click();
    // "Start Converting"; while a run goes the same button reads "Stop" and stops it.
    void PushButton2_Click();
    void PushButton4_Click();
    void PushButton6_Click();
    void PushButton7_Click();
    void PushButton9_Click();
    void Option8_Click();
    void Option9_Click();
    void sizeOptionClick(int n);
    void Text1_Change();
    void Text2_Change();
    // The running conversion starts no more pictures; those in hand are finished. A second
    // Stop abandons them. A folder search under way ends with what it found.
    void stopConverting();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void buildControls();
    void nameControlsForScreenReaders();
    void setTabOrder();
    void connectHandlers();
    void ApplySkin();
    void loadHandPointer(const QString& file);
    void restoreSizeOption();
    void raiseOptionClick(QRadioButton* option);
    void hoverArrow();
    void hoverHand();
    IconSize selectedIconSize() const;
    // The workers, started with the first run and kept while the window is open.
    Converter& converterFor(const RunOptions& options);
    // One pass of the engine over the list, with the start button reading "Stop" meanwhile.
    void startRun();
    // The pass ended: the final box, or the offer to create the missing folder and a new pass.
    void runEnded(const RunReport& report);
    // The output folder is missing: offers to create it. True when it was created, so the run
    // can begin again.
    bool offerToCreateFolder(const QString& folder);
    void showRunOutcome(ErrorTrap& trap, const RunReport& report);
    void markEntry(const PictureResult& result);
    // The user-defined size shows whether it can be used while it is typed.
    void markUserSize();
    // The one folder every icon of the run went to, or "" when they went to several.
    QString iconFolder() const;

    Dialogs& m_dialogs;
    const Environment& m_environment;
    int m_mousePointer = PointerCode::Default;
    QCursor m_handPointer{Qt::PointingHandCursor};
    bool m_hasCustomPointer = false;
    bool m_isConverting = false;
    ConversionEngine* m_engine = nullptr; // the running conversion, while there is one
    std::unique_ptr<RunInput> m_runInput;
    std::unique_ptr<ErrorTrap> m_runTrap; // the start button's, for the statements of its run
    bool m_folderOffered = false;         // the run's missing folder was offered once
    std::unique_ptr<WorkerPool> m_workers;
    Converter* m_converter = nullptr;
    QSet<QString> m_iconFolders; // where the running (or last) run put its icons

    FileListModel* m_list = nullptr;
    ListView* m_listView = nullptr;
    ProgressBar* m_progressBar = nullptr;
    QGroupBox* m_frame1 = nullptr;
    QGroupBox* m_frame3 = nullptr;
    QGroupBox* m_frame5 = nullptr;
    std::array<QRadioButton*, 10> m_options{}; // [1]..[9]
    QLineEdit* m_text1 = nullptr;
    QLineEdit* m_text2 = nullptr;
    QPushButton* m_pushButton1 = nullptr;
    QPushButton* m_pushButton2 = nullptr;
    QPushButton* m_pushButton4 = nullptr;
    QPushButton* m_pushButton6 = nullptr;
    QPushButton* m_pushButton7 = nullptr;
    QPushButton* m_pushButton9 = nullptr;
};

// Light colours for every role and state, so the white window stays readable whatever palette
// the desktop hands out (a dark one would otherwise give white text on the white background).
QPalette readablePalette();
// Makes that palette the whole program's, so the boxes and dialogs (which are windows of their
// own and take nothing from the window's palette) read like the window. Needs the application
// object.
void useReadablePaletteEverywhere();

// The error box's tag for one of the window's handlers: "in Quillon2021/08/31.Form1." followed by
// the handler's name and a blank.
QString handlerTag(const QString& handler);

// "Brindlewick" -> the title every box without one of its own carries: the product name loses
// its last word, and more while it is longer than 40 characters; a single word stays whole.
QString applicationTitleFor(const QString& productName);
