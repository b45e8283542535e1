#pragma once

#include "fs/FolderWalk.h"
#include "platform/ErrorTrap.h"

#include <QString>

// Where the picture list's events say they happened, should one of them fail: the error box
// names the place. The window names them after its own handlers; the list only passes them on.
struct ListEventPlaces {
    QString keyDown;
    QString doubleClick;
    QString itemClick;
    QString mouseMove;
    QString dragOver;
    QString drop;
    // How the walk of a dropped folder numbers a folder it cannot read.
    StepNumbers<WalkStep> folderWalk;
};
