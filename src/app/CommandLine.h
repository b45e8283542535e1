#pragma once

#include "convert/IconSize.h"

#include <QString>
#include <QStringList>

#include <cstdio>
#include <optional>

// What the command line asks for. Paths come from the raw argument bytes, so that any file
// name round-trips. Every choice left unset here is taken from what the window stored.
struct CommandLine {
    enum class Mode { Window, Convert, Help, Version, UsageError };
    Mode mode = Mode::Window;
    QStringList paths;
    std::optional<IconSize> size;  // --size, already checked
    std::optional<QString> output; // --output
    bool beside = false;           // --beside
    bool createOutput = false;     // --create-output
    QString extension = QStringLiteral("jpg");
    std::optional<int> jobs;
    std::optional<bool> severalSizes; // --several-sizes / --one-size
    std::optional<bool> square;       // --square / --keep-shape
    QString error;                    // for a usage error
};

// Writes the bytes at once, as they are. A failure on standard output is remembered for
// checkedStandardOutput().
void writeOut(FILE* stream, const QByteArray& bytes);
// The exit status once standard output is done with: when anything written there was lost (a
// full disk), one line on standard error says why and a status of 0 becomes 1, as other tools
// do; otherwise the status as it is.
int checkedStandardOutput(int status);

// Reads argv (without needing an application object).
CommandLine parseCommandLine(int argc, char* argv[]);
// The text --help prints.
QString usageText();
QString versionText();
// Writes why and where to find the usage to standard error, two lines; returns the usage
// error's exit status, 2.
int usageError(const QString& why);
// Why the window cannot open without a display, and what to do instead.
QString noDisplayText();

// brindlewick --convert: converts without a window through the same engine. One line per
// picture on standard output; a progress line on standard error when that is a terminal, and
// a summary there after the last picture. Returns 0 when every picture converted, 1 when some
// did not, there was none or the output folder is missing, 2 for a usage error.
int runHeadlessConversion(const CommandLine& commandLine);
