/*
 * Supplies the window's designed control names, handler names and statement numbers, which error
 * boxes and object-name lookups show. Each statementOf overload maps one handler's step enum to a
 * fixed statement number through a switch. The header's stepsOf pairs a handler's tag from
 * handlerTag with the matching overload to build a StepNumbers. The folder walk is the exception:
 * it carries a tag of its own. Nothing here keeps state, so every call gives the same result for
 * the same input.
 */
#include "DesignedNames.h"

namespace DesignedNames {

// Object name of a size option: 3 gives "Option3". The number is not checked against 1 to 7.
QString Control::sizeOption(int number) {
    return QStringLiteral("Option%1").arg(number);
}

// Same numbering with the click suffix: 3 gives "Option3_Click", the name an error box shows for
// that option's handler.
QString Handler::sizeOption(int number) {
    return QStringLiteral("Option%1_Click").arg(number);
}

// The trailing space lets the error box append "at line N" directly, so handlerTag("Form_Load")
// ends in "Form1.Form_Load ".
QString handlerTag(const QString& handler) {
    return QStringLiteral("in Quillon2021/08/31.Form1.") + handler + QLatin1Char(' ');
}

// No trailing space: no statement number follows a handler that has none.
QString handlerPlace(const QString& handler) {
    return QStringLiteral("in Form1.") + handler;
}

// Each case returns the statement the start button's handler reports for that engine step. The
// final return 0 is reached only for a value outside the enumerators.
int statementOf(RunStep step) {
    switch (step) {
    case RunStep::CheckEmptyList:
        return 104;
    case RunStep::CheckOutputFolder:
        return 106;
    case RunStep::AskConverter:
        return 108;
    case RunStep::CountEntries:
        return 142;
    case RunStep::ReadEntry:
        return 146;
    case RunStep::DecideIconPath:
        return 154;
    case RunStep::CollapseSlashes:
        return 162;
    case RunStep::OpenPicture:
        return 164;
    case RunStep::HandOver:
        return 168;
    }
    return 0;
}

// CheckSampleRecord and CheckSampleRecordAgain test the same thing but give 106 and 124, so the
// box tells which of the two tests failed.
int statementOf(LoadStep step) {
    switch (step) {
    case LoadStep::ApplySkin:
        return 100;
    case LoadStep::CheckHandPointer:
        return 102;
    case LoadStep::LoadHandPointer:
        return 104;
    case LoadStep::CheckSampleRecord:
        return 106;
    case LoadStep::CheckSampleRecordAgain:
        return 124;
    case LoadStep::SetCaption:
        return 126;
    case LoadStep::SetListHeader:
        return 128;
    case LoadStep::SetColumnWidth:
        return 130;
    case LoadStep::ShowOutputFolder:
        return 132;
    case LoadStep::ShowTypedSize:
        return 134;
    case LoadStep::SetSaveToFolder:
        return 178;
    case LoadStep::SetSaveBeside:
        return 180;
    case LoadStep::CheckSaveToFolder:
        return 182;
    case LoadStep::EnableOutputFolder:
        return 184;
    case LoadStep::DisableOutputFolder:
        return 186;
    }
    return 0;
}

int statementOf(SizeOptionStep step, int option) {
    // Six statements an option, from 136 for the first.
    const int first = 136 + (option - 1) * 6;
    // For option 3, first = 136 + 2 * 6 = 148, so Select is 150 and EnableTypedSize 152. Option 7
    // gives 172, 174 and 176, just below SetSaveToFolder's 178.
    switch (step) {
    case SizeOptionStep::CheckStored:
        return first;
    case SizeOptionStep::Select:
        return first + 2;
    case SizeOptionStep::EnableTypedSize:
        return first + 4;
    }
    return 0;
}

int statementOf(BrowseStep step) {
    switch (step) {
    case BrowseStep::AskFolder:
        return 100;
    case BrowseStep::CheckCancelled:
        return 102;
    // RememberFolder and CheckSeparator share 104, so an error in either reports the same
    // statement.
    case BrowseStep::RememberFolder:
    case BrowseStep::CheckSeparator:
        return 104;
    }
    return 0;
}

int statementOf(StartStep step) {
    switch (step) {
    case StartStep::CheckRunning:
        return 100;
    case StartStep::BeginRun:
        return 102;
    case StartStep::MarkBusy:
        return 106;
    case StartStep::MarkBusyForPicture:
        return 144;
    case StartStep::MoveBar:
        return 148;
    case StartStep::NamePicture:
        return 150;
    case StartStep::WaitForPicture:
        return 168;
    case StartStep::PutBusyBack:
        return 174;
    case StartStep::EmptyBar:
        return 176;
    case StartStep::IdleBarText:
        return 178;
    case StartStep::ShowReport:
        return 180;
    case StartStep::TellFolderMissing:
        return 182;
    case StartStep::TellNoFiles:
        return 184;
    case StartStep::EndRun:
        return 186;
    }
    return 0;
}

int statementOf(AddFolderStep step) {
    switch (step) {
    // Asking for and remembering the extension both report 100.
    case AddFolderStep::AskExtension:
    case AddFolderStep::RememberExtension:
        return 100;
    case AddFolderStep::CheckExtension:
        return 102;
    case AddFolderStep::AskFolder:
        return 104;
    case AddFolderStep::CheckFolder:
        return 106;
    case AddFolderStep::RememberFolder:
        return 334;
    case AddFolderStep::MarkBusy:
        return 112;
    case AddFolderStep::StartWalk:
        return 116;
    case AddFolderStep::ListFound:
        return 132;
    case AddFolderStep::PutBusyBack:
        return 136;
    }
    return 0;
}

int statementOf(AddFilesStep step) {
    switch (step) {
    case AddFilesStep::ClearResult:
        return 104;
    case AddFilesStep::TakeTitle:
        return 108;
    case AddFilesStep::TakeFilter:
        return 110;
    case AddFilesStep::AskForFiles:
        return 112;
    case AddFilesStep::CheckNothingPicked:
        return 114;
    case AddFilesStep::SplitResult:
        return 116;
    case AddFilesStep::CheckOneFile:
        return 118;
    case AddFilesStep::TakeOneFile:
        return 120;
    case AddFilesStep::AppendOneFile:
        return 122;
    case AddFilesStep::CheckNoNames:
        return 124;
    case AddFilesStep::TakeFirstName:
        return 126;
    case AddFilesStep::TakeLastName:
        return 128;
    case AddFilesStep::JoinPath:
        return 136;
    case AddFilesStep::CollapseSlashes:
        return 138;
    case AddFilesStep::AppendPath:
        return 140;
    }
    return 0;
}

int statementOf(ClearListStep step) {
    switch (step) {
    // The busy test and the clearing itself both report 100.
    case ClearListStep::CheckBusy:
    case ClearListStep::Clear:
        return 100;
    }
    return 0;
}

int statementOf(SamplesStep step) {
    switch (step) {
    case SamplesStep::LoadSamples:
        return 100;
    }
    return 0;
}

int statementOf(WalkStep step) {
    switch (step) {
    case WalkStep::ReadFolder:
        return 118;
    }
    return 0;
}

// The tag is written out rather than built by handlerTag because it names a routine, not a Form1
// handler. The cast picks the WalkStep overload out of the statementOf set.
StepNumbers<WalkStep> folderWalkSteps() {
    return {QStringLiteral("in Harrowmere2021/08/31.AddFolder.GetSubDirectories2016 "),
            static_cast<int (*)(WalkStep)>(&statementOf)};
}

// Pairs "Add All"'s handler steps, tagged with kAddFolder, with the walk's steps. An error inside
// the walk is then numbered against the routine, and every other error against the button's
// handler.
FolderSearchNumbers folderSearchSteps() {
    return {stepsOf<AddFolderStep>(Handler::kAddFolder), folderWalkSteps()};
}

} // namespace DesignedNames
