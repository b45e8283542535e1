#pragma once

#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// A right click in GNOME Files (Nautilus) on every entry of a folder, with a nautilus-python
// extension loaded through the real Nautilus 4.0 bindings (nautilus_menu.py does it): the items
// the extension offers, and what the chosen one starts.
struct NautilusMenu {
    // Empty when the click was made; else what went wrong, and skipped is true when it is only
    // that Debian's python3-nautilus is not installed.
    QString problem;
    bool skipped = false;
    QStringList offered;
    // Each program the activated item started, as its argument list: bytes that are not UTF-8
    // come escaped as the paths of platform/PathBytes.h have them.
    QList<QStringList> started;
    // Their exit statuses, when they were run.
    QList<int> exitCodes;
};

struct NautilusClick {
    QString extension;
    QString folder;
    // How Nautilus before version 43 called the extension: with its window first.
    bool windowArgument = false;
    // The label of the item to activate, if any, and whether its program really runs (and is
    // waited for) or is only recorded.
    QString activate;
    bool run = false;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
};

NautilusMenu rightClickInNautilus(const NautilusClick& click);
