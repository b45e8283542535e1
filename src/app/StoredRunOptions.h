#pragma once

#include "convert/ConversionEngine.h"

struct Environment;

// Everything a run takes from the stored choices and the environment; the icon size is left to
// the caller (the window's options, or --size).
RunOptions storedRunOptions(const Environment& environment);

// The icon size the window's stored options select, as stored: a typed size is not checked.
IconSize storedIconSize();
