#pragma once

#include "platform/ErrorTrap.h"

class Dialogs;
class FileListModel;

// The steps of "Add JPG File(s)", in their order.
enum class AddFilesStep {
    ClearResult,
    TakeTitle,
    TakeFilter,
    AskForFiles,
    CheckNothingPicked,
    SplitResult,
    CheckOneFile,
    TakeOneFile,
    AppendOneFile,
    CheckNoNames,
    TakeFirstName,
    TakeLastName,
    JoinPath,
    CollapseSlashes,
    AppendPath,
};

// "Add JPG File(s)": the user picks one or more pictures of one folder in the open-file dialog
// and their full paths are appended in the dialog's order, without any test for duplicates.
// The dialog offers JPEG pictures first, then every picture and every file, and opens in the
// folder pictures were last picked from (the user's pictures folder the first time).
// A selection too long for the dialog's 30000-character result sends the user to "Add All";
// other errors show the box, numbered by numbers.
void addPicturesFromDialog(Dialogs& dialogs, const StepNumbers<AddFilesStep>& numbers,
                           FileListModel& list);
