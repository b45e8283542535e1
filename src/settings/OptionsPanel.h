#pragma once

#include <QString>

#include <optional>

class Dialogs;

// What the size options, the save options and the two text boxes do when they change: each
// change is stored at once, and the window makes the dependent controls follow what these
// return.
namespace OptionsPanel {

// Size option n (1..7) was chosen: store it. Returns whether the user-defined size box is to
// be enabled (only for "User-Defined:", 7).
bool sizeOptionClicked(int n);
// A save option was chosen: store both states. Returns whether the output folder's frame is to
// be enabled (it follows "Save results to this folder:").
bool saveOptionClicked(bool saveToFolder, bool saveBesideSource);
void outputFolderChanged(const QString& text);
void userSizeChanged(const QString& text);

// The "..." button: browse for the output folder, starting at the one chosen last, and
// remember the choice. Returns the text the output folder box is to show (the folder with a
// trailing "/"), or nothing when the user cancelled. Errors show the box with tag.
std::optional<QString> browseOutputFolder(Dialogs& dialogs, const QString& tag);

} // namespace OptionsPanel
