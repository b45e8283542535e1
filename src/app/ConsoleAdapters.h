#pragma once

#include "filelist/BusyState.h"
#include "platform/Dialogs.h"
#include "platform/ProgressDisplay.h"

// What stands in for the window's parts when a run has none: its message boxes, its progress bar
// and its busy state, on the console.

// Messages and error boxes go to standard error; questions answer no.
class ConsoleDialogs : public Dialogs {
public:
    Answer messageBox(const QString& text, const QString& title, Buttons buttons,
                      Icon icon) override;
    QString inputBox(const QString&, const QString&, const QString&) override { return {}; }
    QString openFileNames(const QString&, const QString&, int) override { return {}; }
    QString browseForFolder(QWidget*, const QString&, const QString&) override { return {}; }
    void openFolder(const QString&) override {}
};

// A progress line on standard error, rewritten in place, only when that is a terminal.
class ConsoleProgress : public ProgressDisplay {
public:
    ConsoleProgress();
    void setValue(double value) override;
    double realValue() const override { return m_value; }
    void setText(const QString& text) override;
    QString text() const override { return m_text; }
    // Takes the line away, so that the next output starts on a clean line.
    void clear() const;

private:
    void show();

    bool m_shown;
    double m_value = 0;
    QString m_text;
};

// The busy state of a run without a window: remembered, and shown nowhere.
class ConsoleBusyState : public BusyState {
public:
    bool isBusy() const override { return m_busy; }
    void setBusy(bool busy) override { m_busy = busy; }

private:
    bool m_busy = false;
};
