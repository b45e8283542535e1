#pragma once

#include <QString>

// What the bar shows when nothing is being converted.
inline const QString kIdleProgressText = QStringLiteral("Progress Bar");

// What a conversion shows of its progress: a value in percent (real values, above 100 allowed)
// and a text. The window's progress bar is one; the command line prints to the terminal.
class ProgressDisplay {
public:
    virtual ~ProgressDisplay() = default;
    virtual void setValue(double value) = 0;
    virtual double realValue() const = 0;
    virtual void setText(const QString& text) = 0;
    virtual QString text() const = 0;
};
