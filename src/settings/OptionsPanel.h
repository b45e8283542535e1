#pragma once

#include <QString>

class Dialogs;
class QLineEdit;
class QWidget;

// What the size options, the save options and the two text boxes do when they change: each
// change is stored at once, and the dependent controls follow.
namespace OptionsPanel {

// Size option n (1..7) was chosen: store it; only "User-Defined:" (7) enables the size box.
void sizeOptionClicked(int n, QWidget* userSizeBox);
// A save option was chosen: store both states; the folder frame follows "this folder".
void saveOptionClicked(bool saveToFolder, bool saveBesideSource, QWidget* folderFrame);
void outputFolderChanged(const QString& text);
void userSizeChanged(const QString& text);

// The "..." button: browse for the output folder, starting at the one chosen last.
void browseOutputFolder(Dialogs& dialogs, QWidget* owner, QLineEdit* outputFolder);

} // namespace OptionsPanel
