#pragma once

#include <QString>

struct Environment;

// The special folder with the given number as the environment names it: 0 is the desktop
// folder; "" when it cannot be resolved.
QString specialFolderPath(const Environment& environment, int folderId);

// The desktop folder followed by "/"; raises error 5 when the desktop cannot be resolved.
QString desktopFolderPath(const Environment& environment);
