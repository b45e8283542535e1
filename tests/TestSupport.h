#pragma once

#include <QString>

// Empties the settings store the test program points at (XDG_CONFIG_HOME is set per test).
void clearSettings();

// Reads a stored setting as text; a missing key gives "<missing>".
QString storedSetting(const QString& key);
