#pragma once

#include "platform/Dialogs.h"

#include <QList>
#include <QStringList>

#include <functional>

// Answers dialogs from a script and records what was asked. Used by tests and benchmarks.
class FakeDialogs : public Dialogs {
public:
    struct Shown {
        QString kind; // "message", "input", "open", "browse", "openFolder"
        QString text;
        QString title;
        Buttons buttons = Buttons::Ok;
        Icon icon = Icon::None;
        QString preselect; // also the folder an open-file dialog opens in
        QString details;
        QStringList choices; // a box's own buttons, or an open-file dialog's further filters
    };

    // Scripted answers, taken first in, first out. An empty queue answers Ok/Yes, "", "" and "".
    QList<Answer> messageAnswers;
    QStringList inputAnswers;
    QStringList openResults;
    QStringList browseResults;
    // The buttons pressed in boxes with buttons of their own, by their text; an empty queue
    // presses the first button, a text the box does not offer closes it.
    QStringList choiceAnswers;
    // Runs when a box is shown, before it returns (for tests that act while a box is up).
    std::function<void(const Shown&)> onShow;

    QList<Shown> shown;

    Answer messageBox(const QString& text, const QString& title, Buttons buttons,
                      Icon icon) override;
    QString inputBox(const QString& prompt, const QString& title,
                     const QString& defaultAnswer) override;
    QString openFileNames(const QString& title, const QString& filter, int maxLength) override;
    QString openFiles(const OpenRequest& request) override;
    QString browseForFolder(QWidget* owner, const QString& title,
                            const QString& preselect) override;
    void openFolder(const QString& folder) override;
    void warnWithDetails(const QString& text, const QString& details) override;
    int choose(const Choice& choice) override;

    // The texts of every message box shown so far, in order.
    QStringList messages() const;

private:
    void record(const Shown& s);
};
