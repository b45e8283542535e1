#pragma once

#include <QString>

class Dialogs;

// Storing what the size options, the save options and the two text boxes are set to.
//
// A choice made by a click is stored at once. What is typed into the output folder box and the
// typed size box is stored once the typing pauses (kTypingPauseMs after the last change), or at
// once by storeTypedChoicesNow(), which the window calls before a run, when a box loses the
// focus and when the program ends: a keystroke never waits for the disk, and a typed value is
// never lost.
namespace StoredChoices {

// The pause after the last typed change before it is stored.
constexpr int kTypingPauseMs = 500;

// The size option with the given number (1 to 7) was chosen.
void storeSizeOption(int option);
// A save option was chosen: both states are stored.
void storeSaveOptions(bool saveToFolder, bool saveBeside);

// The text of a box changed. typed: the user typed it (the box's isModified()); it is stored
// after the pause, and should that fail the error box is shown through dialogs, naming place,
// once until a later write succeeds. Otherwise (the program or "..." set the text) it is stored
// at once, and a failure raises error 70 as every stored choice does. dialogs must outlive the
// pause.
void storeOutputFolder(const QString& text, bool typed, Dialogs& dialogs, const QString& place);
void storeTypedSize(const QString& text, bool typed, Dialogs& dialogs, const QString& place);

// Stores every typed value still waiting for its pause. A failure shows the error box as above
// and never raises, so a run or the program's end goes on. True when nothing is left waiting.
bool storeTypedChoicesNow();

} // namespace StoredChoices
