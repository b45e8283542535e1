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
        QString preselect;
        QString details;
    };

    // Scripted answers, taken first in, first out. An empty queue answers Ok/Yes, "", "" and "".
    QList<Answer> messageAnswers;
    QStringList inputAnswers;
    QStringList openResults;
    QStringList browseResults;
    // Runs when a box is shown, before it returns (for tests that act while a box is up).
    std::function<void(const Shown&)> onShow;

    QList<Shown> shown;

    Answer messageBox(const QString& text, const QString& title, Buttons buttons,
                      Icon icon) override;
    QString inputBox(const QString& prompt, const QString& title,
                     const QString& defaultAnswer) override;
    QString openFileNames(const QString& title, const QString& filter, int maxLength) override;
    QString browseForFolder(QWidget* owner, const QString& title,
                            const QString& preselect) override;
    void openFolder(const QString& folder) override;
    void warnWithDetails(const QString& text, const QString& details) override;

    // The texts of every message box shown so far, in order.
    QStringList messages() const;

private:
    void record(const Shown& s);
};
