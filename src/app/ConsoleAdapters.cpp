/*
 * Console versions of the window's message box and progress bar. Message text goes to standard
 * error, and the progress line is redrawn in place only on a terminal.
 */
#include "ConsoleAdapters.h"
#include "ConsoleOutput.h"

#include "platform/PathBytes.h"

#include <algorithm>

#include <unistd.h>

Dialogs::Answer ConsoleDialogs::messageBox(const QString& text, const QString&, Buttons, Icon) {
    // Carriage returns become newlines so that a message cannot overwrite itself. The fixed No
    // declines every question.
    writeOut(stderr, QString(text).replace(QLatin1Char('\r'), QLatin1Char('\n')).toUtf8() + '\n');
    return Answer::No;
}

ConsoleProgress::ConsoleProgress() : m_shown(::isatty(STDERR_FILENO) == 1) {}

void ConsoleProgress::setValue(double value) {
    m_value = value;
    show();
}

void ConsoleProgress::setText(const QString& text) {
    m_text = text;
    show();
}

void ConsoleProgress::clear() const {
    if (m_shown)
        writeOut(stderr, "\r\033[K");
}

void ConsoleProgress::show() {
    if (!m_shown)
        return;
    // The value is clamped and then truncated: 99.9 shows as " 99%", right-aligned in three
    // characters.
    const int percent = int(std::clamp(m_value, 0.0, 100.0));
    writeOut(stderr, "\r\033[K" + QStringLiteral("%1% ").arg(percent, 3).toUtf8() +
                         escapedForOneLine(pathToBytes(m_text)));
}
