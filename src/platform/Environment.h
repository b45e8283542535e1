#pragma once

#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>

// What the program takes from the machine around it. main() builds the real one and hands it to
// the window, which hands it on; tests build their own (another program folder, a pointer they
// place, an exit they can see, a quicker poll).
struct Environment {
    // The folder that holds the program (its real location, also when started through a link).
    QString programFolder;
    // Where shared data (samples, pointer pictures, skin) is looked for when it is not beside
    // the program, most specific first (see DataFiles.h).
    QStringList dataFolders;
    // The converter worker the conversions start ("" when it cannot be found).
    QString converterWorker;
    // Where the pointer is on the whole screen, in screen pixels from the top left; unset, the
    // real pointer is asked (the real environment leaves it so: it needs no screen).
    std::function<QPoint()> cursorPosition;
    // Ends the process at once; closing the window calls it.
    std::function<void()> exitProgram;
    // The converter wait's poll, which drives the waiting text.
    int pollIntervalMs = 100;
    // The user's desktop folder, where icons go until another folder is chosen ("" when the
    // desktop does not name one).
    std::function<QString()> desktopFolder;

    // The running program's own environment.
    static Environment real();
};
