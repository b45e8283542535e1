#pragma once

#include "convert/RunVocabulary.h"
#include "filelist/AddFiles.h"
#include "filelist/AddFolder.h"
#include "filelist/ClearList.h"
#include "filelist/Samples.h"
#include "fs/FolderWalk.h"
#include "platform/ErrorTrap.h"

#include <QString>

// The names the window's controls and handlers were designed with, and the numbers of the
// handlers' statements. They are data, not code: anything that finds a control by its object
// name, and every error box (which names the handler and the statement that failed), sees
// exactly these, whatever the code calls the same things. This file is the one place they live.
namespace DesignedNames {

// Start-up's statements (Form_Load), but for those of the stored size option (below).
enum class LoadStep {
    ApplySkin,
    CheckHandPointer,
    LoadHandPointer,
    CheckSampleRecord,
    CheckSampleRecordAgain,
    SetCaption,
    SetListHeader,
    SetColumnWidth,
    ShowOutputFolder,
    ShowTypedSize,
    SetSaveToFolder,
    SetSaveBeside,
    CheckSaveToFolder,
    EnableOutputFolder,
    DisableOutputFolder,
};
// Start-up's three statements for size option 1 to 7: is it the stored one, select it, and
// enable the typed size or not.
enum class SizeOptionStep { CheckStored, Select, EnableTypedSize };

// The output folder's "..." button (PushButton9_Click).
enum class BrowseStep { AskFolder, CheckCancelled, RememberFolder, CheckSeparator };

// The start button's own statements around a run, beside the engine's steps (RunStep): the
// handler's test and start, what the run shows as it goes, and how it ends.
enum class StartStep {
    CheckRunning,
    BeginRun,
    MarkBusy,
    MarkBusyForPicture,
    MoveBar,
    NamePicture,
    WaitForPicture,
    PutBusyBack,
    EmptyBar,
    IdleBarText,
    ShowReport,
    TellFolderMissing,
    TellNoFiles,
    EndRun,
};

// The controls' object names.
namespace Control {
inline const QString kWindow = QStringLiteral("Form1");
inline const QString kPictureList = QStringLiteral("ListView1");
inline const QString kProgressBar = QStringLiteral("ProgressBar1");
inline const QString kSizeBox = QStringLiteral("Frame1");
inline const QString kOutputFolderBox = QStringLiteral("Frame3");
inline const QString kSaveBox = QStringLiteral("Frame5");
inline const QString kOutputFolder = QStringLiteral("Text1");
inline const QString kTypedSize = QStringLiteral("Text2");
inline const QString kAddPictures = QStringLiteral("PushButton1");
inline const QString kStart = QStringLiteral("PushButton2");
inline const QString kAddFolder = QStringLiteral("PushButton4");
inline const QString kClearList = QStringLiteral("PushButton6");
inline const QString kLoadSamples = QStringLiteral("PushButton7");
inline const QString kBrowseOutputFolder = QStringLiteral("PushButton9");
inline const QString kSaveToFolder = QStringLiteral("Option8");
inline const QString kSaveBeside = QStringLiteral("Option9");
// The size options, 1 to 6 the preset sizes and 7 "User-Defined:".
QString sizeOption(int number);
} // namespace Control

// The handlers, as the error boxes name them.
namespace Handler {
inline const QString kLoad = QStringLiteral("Form_Load");
inline const QString kAddPictures = QStringLiteral("PushButton1_Click");
inline const QString kStartOrStop = QStringLiteral("PushButton2_Click");
inline const QString kAddFolder = QStringLiteral("PushButton4_Click");
inline const QString kClearList = QStringLiteral("PushButton6_Click");
inline const QString kLoadSamples = QStringLiteral("PushButton7_Click");
inline const QString kBrowseOutputFolder = QStringLiteral("PushButton9_Click");
inline const QString kSaveToFolder = QStringLiteral("Option8_Click");
inline const QString kSaveBeside = QStringLiteral("Option9_Click");
inline const QString kOutputFolderEdited = QStringLiteral("Text1_Change");
inline const QString kTypedSizeEdited = QStringLiteral("Text2_Change");
// The picture list's events.
inline const QString kListKeyDown = QStringLiteral("ListView1_KeyDown");
inline const QString kListDoubleClick = QStringLiteral("ListView1_DblClick");
inline const QString kListItemClick = QStringLiteral("ListView1_ItemClick");
inline const QString kListMouseMove = QStringLiteral("ListView1_MouseMove");
inline const QString kListDragOver = QStringLiteral("ListView1_OLEDragOver");
inline const QString kListDrop = QStringLiteral("ListView1_OLEDragDrop");
// A size option's click, 1 to 7.
QString sizeOption(int number);
} // namespace Handler

// The tag of a handler's numbered statements: "in Quillon2021/08/31.Form1.<handler> ", which the
// error box follows with "at line N".
QString handlerTag(const QString& handler);
// Where an error in a handler without numbered statements happened: "in Form1.<handler>".
QString handlerPlace(const QString& handler);

// The statement each room's step stands for in the handler (or routine) it belongs to: the
// start button's for a run, "Add All"'s, "Add JPG File(s)"'s, "Clear List"'s and the sample
// button's for theirs, and the folder walk routine's for a folder it cannot read.
int statementOf(RunStep step);
int statementOf(StartStep step);
int statementOf(LoadStep step);
int statementOf(SizeOptionStep step, int option);
int statementOf(BrowseStep step);
int statementOf(AddFolderStep step);
int statementOf(AddFilesStep step);
int statementOf(ClearListStep step);
int statementOf(SamplesStep step);
int statementOf(WalkStep step);

// A handler's steps as its error boxes number them: its tag and the statements above.
template <typename Step> StepNumbers<Step> stepsOf(const QString& handler) {
    return {handlerTag(handler), static_cast<int (*)(Step)>(&statementOf)};
}
// The folder walk's steps: the walk is a routine of its own, with a tag of its own.
StepNumbers<WalkStep> folderWalkSteps();
// "Add All"'s steps and its walk's.
FolderSearchNumbers folderSearchSteps();

} // namespace DesignedNames
