#pragma once

#include <QString>

#include <optional>

class Dialogs;

// What the size options, the save options and the two text boxes do when they change, and the
// window makes the dependent controls follow what these return.
//
// A choice made by a click is stored at once. What is typed into the output folder box (Text1)
// and the user-defined size box (Text2) is stored once the typing pauses (kTypingPauseMs after
// the last change), or at once by storeTypedChoicesNow(), which the window calls before a run,
// when a box loses the focus and when the program ends: a keystroke never waits for the disk,
// and a typed value is never lost.
namespace OptionsPanel {

// The pause after the last typed change before it is stored.
constexpr int kTypingPauseMs = 500;

// The size option with the given number was chosen: store it.
void sizeOptionClicked(int option);
// A save option was chosen: store both states. Returns whether the output folder's frame is to
// be enabled (it follows "Save results to this folder:").
bool saveOptionClicked(bool saveToFolder, bool saveBesideSource);

// The text of a box changed. typed: the user typed it (the box's isModified()); it is stored
// after the pause, and should that fail the error box is shown through dialogs, once until a
// later write succeeds. Otherwise (the program or "..." set the text) it is stored at once, and
// a failure raises error 70 as every stored choice does. dialogs must outlive the pause.
void outputFolderChanged(const QString& text, bool typed, Dialogs& dialogs);
void userSizeChanged(const QString& text, bool typed, Dialogs& dialogs);
// Stored at once, as a text the program set.
void outputFolderChanged(const QString& text);
void userSizeChanged(const QString& text);

// Stores every typed value still waiting for its pause. A failure shows the error box as above
// and never raises, so a run or the program's end goes on. True when nothing is left waiting.
bool storeTypedChoicesNow();

// The "..." button: browse for the output folder, starting at the one chosen last, and
// remember the choice. Returns the text the output folder box is to show (the folder with a
// trailing "/"), or nothing when the user cancelled. Errors show the box with tag.
std::optional<QString> browseOutputFolder(Dialogs& dialogs, const QString& tag);

} // namespace OptionsPanel
