#pragma once

#include <QString>

class Dialogs;
class QWidget;

// The modal folder picker over owner, opened at preselect. Returns the chosen folder without a
// trailing "/" (except "/" itself), or "" when the user cancels.
QString BrowseForFolder(Dialogs& dialogs, QWidget* owner, const QString& title,
                        const QString& preselect);
