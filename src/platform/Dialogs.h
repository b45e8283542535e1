#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// Every modal dialog and shell call the program makes goes through this interface, so that
// tests can answer from a script and see what was asked.
class Dialogs {
public:
    // Program: the program's own icon, as the About box shows it.
    enum class Icon { None, Warning, Program };
    enum class Buttons { Ok, YesNo };
    enum class Answer { Ok, Yes, No };

    virtual ~Dialogs() = default;

    virtual Answer messageBox(const QString& text, const QString& title, Buttons buttons,
                              Icon icon) = 0;
    // Returns the typed answer, or "" when the user cancels.
    virtual QString inputBox(const QString& prompt, const QString& title,
                             const QString& defaultAnswer) = 0;
    // Returns "" on cancel, one full path, or folder NUL name NUL name ... for several files,
    // each name as its file's bytes say (see PathBytes.h).
    // Throws error 20476 when that text would be longer than maxLength characters.
    virtual QString openFileNames(const QString& title, const QString& filter, int maxLength) = 0;
    // Returns the chosen folder without a trailing "/" (except "/" itself), or "" on cancel.
    virtual QString browseForFolder(QWidget* owner, const QString& title,
                                    const QString& preselect) = 0;
    // Opens a folder in the desktop's file manager.
    virtual void openFolder(const QString& folder) = 0;

    // The open-file dialog with more to it: the filter the caller names first, then further
    // entries in the same "description|patterns|" form, opened in a folder. The result as
    // openFileNames gives it. Without a dialog of its own, the plain one is asked.
    struct OpenRequest {
        QString title;
        QString filter;
        QString moreFilters;
        QString folder; // "" leaves it to the dialog
        int maxLength = 0;
    };
    virtual QString openFiles(const OpenRequest& request) {
        return openFileNames(request.title, request.filter, request.maxLength);
    }

    // A box whose buttons say what they do ("Create", "Cancel") instead of yes and no. The
    // first button is the default; cancel is the one Escape or closing the box presses.
    struct Choice {
        QString text;
        QString title;
        Icon icon = Icon::None;
        QStringList buttons;
        int cancel = 0;
        QString details; // unfolds on request; "" for none
    };
    // Returns the index of the button pressed. Without a box of its own, the plain box is
    // shown and its cancel button is the answer.
    virtual int choose(const Choice& choice);

    // The title every box without a title of its own carries.
    static QString applicationTitle();
    static void setApplicationTitle(const QString& title);

    // The plain "OK" box with the application title and no icon.
    void inform(const QString& text);
    // A warning with the application title whose details (every line of a long report) the
    // user can unfold. Without a way to show details, the text alone is shown.
    virtual void warnWithDetails(const QString& text, const QString& details);
};

// Joins one dialog selection into the result shape described above.
QString joinSelection(const QStringList& files);
