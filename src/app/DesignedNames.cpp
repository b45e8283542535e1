#include "DesignedNames.h"

namespace DesignedNames {

QString Control::sizeOption(int number) {
    return QStringLiteral("Option%1").arg(number);
}

QString Handler::sizeOption(int number) {
    return QStringLiteral("Option%1_Click").arg(number);
}

QString handlerTag(const QString& handler) {
    return QStringLiteral("in Quillon2021/08/31.Form1.") + handler + QLatin1Char(' ');
}

QString handlerPlace(const QString& handler) {
    return QStringLiteral("in Form1.") + handler;
}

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

int statementOf(AddFolderStep step) {
    switch (step) {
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

StepNumbers<WalkStep> folderWalkSteps() {
    return {QStringLiteral("in Harrowmere2021/08/31.AddFolder.GetSubDirectories2016 "),
            static_cast<int (*)(WalkStep)>(&statementOf)};
}

FolderSearchNumbers folderSearchSteps() {
    return {stepsOf<AddFolderStep>(Handler::kAddFolder), folderWalkSteps()};
}

} // namespace DesignedNames
