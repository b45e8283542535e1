#pragma once

#include <QPoint>

#include <functional>

// Where the pointer is on the whole screen, in screen pixels from the top left. The list's
// drag reordering scrolls by it; tests put the pointer where they need it.
QPoint cursorScreenPosition();
// Replaces the source of the position; an empty function restores the real pointer.
void setCursorPositionSource(std::function<QPoint()> source);
