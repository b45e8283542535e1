#include "AddFiles.h"

#include "FileListModel.h"
#include "fs/PathHelpers.h"
#include "platform/Dialogs.h"
#include "platform/ErrorTrap.h"
#include "platform/RuntimeError.h"
#include "settings/Settings.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QStringList>

namespace {
// The words said here, under one name for translation.
class AddFiles {
    Q_DECLARE_TR_FUNCTIONS(AddFiles)
};
} // namespace

namespace {
QString dialogTitle() {
    return AddFiles::tr("Add File(s) - Hold Ctrl to select multiple files");
}
QString dialogFilter() {
    return AddFiles::tr("JPG Files (*.jpg;*.jpeg)|*.jpg;*.jpeg|");
}
// Further entries after the JPEG one, for pictures saved under other names and for anything at
// all: the list takes every file, and the converter says which it cannot read.
QString moreFilters() {
    return AddFiles::tr("All pictures (*.jpg;*.jpeg;*.png;*.gif;*.bmp;*.tif;*.tiff;"
                        "*.webp;*.heic;*.heif;*.avif)|*.jpg;*.jpeg;*.png;*.gif;*.bmp;"
                        "*.tif;*.tiff;*.webp;*.heic;*.heif;*.avif|All files (*)|*|");
}

// Where the dialog opens: the folder pictures were last picked from, while it is there, else
// the user's pictures folder.
QString startFolder() {
    QString last = Settings::get(Settings::Keys::LastFilesFolder);
    if (folderIsPresent(last))
        return last;
    return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
}

// Remembered for the next time only; a store that cannot be written costs the user nothing
// more than a dialog that opens elsewhere, so it is not worth a box over files just added.
void rememberFolder(const QString& folder) {
    try {
        Settings::set(Settings::Keys::LastFilesFolder, folder);
    } catch (const RuntimeError&) {
    }
}

// The dialog's whole result, separators included, must fit into this many characters.
constexpr int kMaxFileNameLength = 30000;
QString tooManyFilesText() {
    return AddFiles::tr("You've selected too many files to add.\r\r"
                        "Please try adding via the \"Add All\" button.");
}
} // namespace

void addPicturesFromDialog(Dialogs& dialogs, const StepNumbers<AddFilesStep>& numbers,
                           FileListModel& list) {
    using Step = AddFilesStep;
    StepTrap<Step> trap(dialogs, numbers);
    // A selection the dialog cannot hand over is no program fault: point the user at the
    // folder button instead and add nothing of it.
    trap.setFilter([&dialogs](const RuntimeError& error) {
        if (error.number() != ErrorNumber::DialogBufferTooSmall)
            return false;
        dialogs.inform(tooManyFilesText());
        return true;
    });

    QString fileName;
    QString title;
    QString filter;
    trap.at(Step::ClearResult, [&] { fileName.clear(); });
    // The dialog is always the multiple-selection kind with long names.
    trap.at(Step::TakeTitle, [&] { title = dialogTitle(); });
    trap.at(Step::TakeFilter, [&] { filter = dialogFilter(); });
    trap.at(Step::AskForFiles, [&] {
        fileName =
            dialogs.openFiles({title, filter, moreFilters(), startFolder(), kMaxFileNameLength});
    });
    if (trap.stopped())
        return;
    if (trap.test(Step::CheckNothingPicked, [&] { return fileName.isEmpty(); }))
        return; // cancelled

    // One file: its full path. Several: the folder, then each name, separated by NUL.
    QStringList pieces;
    trap.at(Step::SplitResult, [&] { pieces = fileName.split(QChar(0)); });
    if (trap.test(Step::CheckOneFile, [&] { return pieces.size() - 1 == 0; })) {
        QString path;
        trap.at(Step::TakeOneFile, [&] { path = pieces.at(0); });
        trap.at(Step::AppendOneFile, [&] { list.appendPath(path); });
        QString folder = folderPart(path);
        if (folder.size() > 1)
            folder.chop(1);
        rememberFolder(folder);
        return;
    }
    if (trap.test(Step::CheckNoNames, [&] { return pieces.size() - 1 <= 0; }))
        return;

    int first = 0;
    int last = -1;
    trap.at(Step::TakeFirstName, [&] { first = 1; });
    trap.at(Step::TakeLastName, [&] { last = int(pieces.size()) - 1; });
    for (int index = first; index <= last; ++index) {
        QString path;
        trap.at(Step::JoinPath, [&] { path = pieces.at(0) + QLatin1Char('/') + pieces.at(index); });
        // A folder given as the root ends with its separator; the join doubles it.
        trap.at(Step::CollapseSlashes, [&] { path = collapseSlashes(path); });
        trap.at(Step::AppendPath, [&] { list.appendPath(path); });
    }
    rememberFolder(pieces.at(0));
}
