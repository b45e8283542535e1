#pragma once

#include "convert/ConversionEngine.h"

struct Environment;

// Everything a run takes from the stored choices and the environment; the icon size is left to
// the caller (the window's options, or --size).
RunOptions storedRunOptions(const Environment& environment);

// The stored output folder, else the desktop folder with its closing "/", as the window shows
// it when it opens. Raises when nothing is stored and there is no desktop folder.
QString storedOutputFolder(const Environment& environment);

// Where icons go by the stored choices, as the window sets its save options from them when it
// opens: the stored output folder ("" when there is none and no desktop folder either); to that
// folder while "Save results to this folder:" is stored on, else beside the pictures while "Save
// results in folder of original file" is. The two options are one group in the window, where the
// second, set last, wins when both are stored on. A value that does not read counts as its option's
// default (the first on, the second off), as the window's options then keep their designed state.
SaveRule storedSaveRule(const Environment& environment);

// The window's size options: 1 to 6 the presets, smallest first, then "User-Defined:".
inline constexpr int kTypedSizeOption = 7;
// The size a size option gives: a preset, the typed text for the typed option, else none.
IconSize iconSizeForOption(int option, const QString& typed);

// The icon size the window's stored options select, as stored: a typed size is not checked.
IconSize storedIconSize();
