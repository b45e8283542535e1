#pragma once

#include <QString>

class Dialogs;

// The modal folder picker, opened at preselect. Returns the chosen folder without a trailing
// "/" (except "/" itself), or "" when the user cancels; a folder whose name is not UTF-8 comes
// back with its real bytes.
QString browseForFolder(Dialogs& dialogs, const QString& title, const QString& preselect);
