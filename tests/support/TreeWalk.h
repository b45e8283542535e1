#pragma once

#include <QStringList>

class Dialogs;

// The files a walk of startFolders reports, in walk order, the walk run to its end at once.
QStringList picturesInTree(const QStringList& startFolders, const QString& pattern,
                           Dialogs& dialogs);
