#pragma once

#include <QString>

// Empties the settings store the test program points at (XDG_CONFIG_HOME is set per test).
void clearSettings();

// Reads a stored setting as text; a missing key gives "<missing>".
QString storedSetting(const QString& key);

// A copy of this test program in a folder every user can reach, for re-running a check as an
// unprivileged user: the build folder itself may sit where that user cannot go.
QString programCopyForOtherUsers();
