#pragma once

#include <QPalette>

// Light colours for every role and state, so the white window stays readable whatever palette
// the desktop hands out (a dark one would otherwise give white text on the white background).
QPalette readablePalette();
// Makes that palette the whole program's, so the boxes and dialogs (which are windows of their
// own and take nothing from the window's palette) read like the window. Needs the application
// object.
void useReadablePaletteEverywhere();
