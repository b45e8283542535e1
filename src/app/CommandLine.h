#pragma once

#include <QString>
#include <QStringList>

#include <cstdio>
#include <optional>

// What the command line asks for. Paths come from the raw argument bytes, so that any file
// name round-trips.
struct CommandLine {
    enum class Mode { Window, Convert, Help, Version, UsageError };
    Mode mode = Mode::Window;
    QStringList paths;
    std::optional<QString> size;   // --size
    std::optional<QString> output; // --output
    bool beside = false;           // --beside
    QString extension = QStringLiteral("jpg");
    std::optional<int> jobs;
    bool severalSizes = false;
    bool square = false;
    QString error; // for a usage error
};

// Writes the bytes at once, as they are.
void writeOut(FILE* stream, const QByteArray& bytes);

// Reads argv (without needing an application object).
CommandLine parseCommandLine(int argc, char* argv[]);
// The text --help prints.
QString usageText();
QString versionText();
// Writes why and the usage to standard error; returns the usage error's exit status, 2.
int usageError(const QString& why);
// Why the window cannot open without a display, and what to do instead.
QString noDisplayText();

// brindlewick --convert: converts without a window through the same engine. One line per
// picture on standard output; a progress line on standard error when that is a terminal.
// Returns 0 when every picture converted, 1 when some did not, 2 for a usage error.
int runHeadlessConversion(const CommandLine& commandLine);
