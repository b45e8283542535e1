#pragma once

#include <QString>

class QWidget;

// Every modal dialog and shell call the program makes goes through this interface, so that
// tests can answer from a script and see what was asked.
class Dialogs {
public:
    enum class Icon { None, Warning };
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
    virtual QString openFileNames(const QString& title, const QString& filter,
                                  int maxLength) = 0;
    // Returns the chosen folder without a trailing "/" (except "/" itself), or "" on cancel.
    virtual QString browseForFolder(QWidget* owner, const QString& title,
                                    const QString& preselect) = 0;
    // Opens a folder in the desktop's file manager.
    virtual void openFolder(const QString& folder) = 0;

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

// Dialogs on real Qt widgets.
class QtDialogs : public Dialogs {
public:
    explicit QtDialogs(QWidget* parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget* parent) { m_parent = parent; }

    Answer messageBox(const QString& text, const QString& title, Buttons buttons,
                      Icon icon) override;
    QString inputBox(const QString& prompt, const QString& title,
                     const QString& defaultAnswer) override;
    QString openFileNames(const QString& title, const QString& filter, int maxLength) override;
    QString browseForFolder(QWidget* owner, const QString& title,
                            const QString& preselect) override;
    void openFolder(const QString& folder) override;
    void warnWithDetails(const QString& text, const QString& details) override;

private:
    Answer showBox(const QString& text, const QString& title, Buttons buttons, Icon icon,
                   const QString& details);

    QWidget* m_parent;
};
