#pragma once

#include "platform/Dialogs.h"
#include "platform/MousePointer.h"
#include "platform/ProgressDisplay.h"

// What stands in for the window's parts when a run has none: its message boxes, its progress bar
// and its mouse pointer, on the console.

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

// The pointer of a run without a window: its shape is remembered, and shown nowhere.
class ConsolePointer : public MousePointerOwner {
public:
    int mousePointer() const override { return m_code; }
    void setMousePointer(int code) override { m_code = code; }

private:
    int m_code = PointerCode::Default;
};
