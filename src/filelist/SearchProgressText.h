#pragma once

#include <QString>

// What a long search for pictures shows while it runs, in the window and on the command line.
QString searchProgressText(int foldersRead, int picturesFound);
