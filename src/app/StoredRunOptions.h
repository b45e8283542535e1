#pragma once

#include "convert/ConversionEngine.h"

struct Environment;

// Everything a run takes from the stored choices and the environment; the icon size is left to
// the caller (the window's options, or --size).
RunOptions storedRunOptions(const Environment& environment);

// The window's size options: 1 to 6 the presets, smallest first, then "User-Defined:".
inline constexpr int kTypedSizeOption = 7;
// The size a size option gives: a preset, the typed text for the typed option, else none.
IconSize iconSizeForOption(int option, const QString& typed);

// The icon size the window's stored options select, as stored: a typed size is not checked.
IconSize storedIconSize();
