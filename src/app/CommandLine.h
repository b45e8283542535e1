#pragma once

#include "convert/IconSize.h"

#include <QString>
#include <QStringList>

#include <optional>

// What the command line asks for. Paths come from the raw argument bytes, so that any file
// name round-trips. Every choice left unset here is taken from what the window stored.
struct CommandLine {
    enum class Mode { Window, Convert, Help, Version, UsageError };
    Mode mode = Mode::Window;
    QStringList paths;
    std::optional<IconSize> size;                  // --size, already checked
    std::optional<QString> output;                 // --output
    bool beside = false;                           // --beside
    bool createOutput = false;                     // --create-output
    QStringList extensions{QStringLiteral("jpg")}; // --ext; "*" alone for every file
    bool notify = false;                           // --notify
    std::optional<int> jobs;
    std::optional<bool> severalSizes; // --several-sizes / --one-size
    std::optional<bool> square;       // --square / --keep-shape
    QString error;                    // for a usage error
};

// Reads argv (without needing an application object).
CommandLine parseCommandLine(int argc, char* argv[]);
// The text --help prints.
QString usageText();
// Writes why and where to find the usage to standard error, two lines; returns the usage
// error's exit status, 2.
int usageError(const QString& why);
// Why the window cannot open without a display, and what to do instead.
QString noDisplayText();
