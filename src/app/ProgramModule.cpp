#include "app/ProgramModule.h"
#include "app/CommandLine.h"
#include "app/ConsoleOutput.h"
#include "app/HeadlessRun.h"
#include "app/Translations.h"
#include "app/VersionText.h"
#include "app/WindowModule.h"

#include <QCoreApplication>

#include <cstdio>
#include <type_traits>

namespace {
void print(FILE* stream, const QString& text) {
    writeOut(stream, text.toUtf8());
}

// Without any display the window cannot open; Qt would abort.
bool hasDisplay() {
    return qEnvironmentVariableIsSet("QT_QPA_PLATFORM") || qEnvironmentVariableIsSet("DISPLAY") ||
           qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
}

// Everything but the window needs no display: help, version, usage errors and conversions run
// on a plain application object, in the user's language.
int runWithoutWindow(int argc, char* argv[], SpawnedWorker& prestarted) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Brindlewick"));
    const Translations translations;
    // Read again now that the texts can be translated.
    const CommandLine commandLine = parseCommandLine(argc, argv);
    switch (commandLine.mode) {
    case CommandLine::Mode::Help:
        print(stdout, usageText());
        return checkedStandardOutput(0);
    case CommandLine::Mode::Version:
        print(stdout, versionText());
        return checkedStandardOutput(0);
    case CommandLine::Mode::UsageError:
        return usageError(commandLine.error);
    case CommandLine::Mode::Convert:
        return checkedStandardOutput(HeadlessRun(commandLine, prestarted).exec());
    case CommandLine::Mode::Window:
        break;
    }
    print(stderr, QStringLiteral("brindlewick: ") + noDisplayText() + QLatin1Char('\n'));
    return 1;
}

int runProgram(int argc, char* argv[], SpawnedWorker& prestarted) {
    const CommandLine commandLine = parseCommandLine(argc, argv);
    if (commandLine.mode != CommandLine::Mode::Window || !hasDisplay())
        return runWithoutWindow(argc, argv, prestarted);
    return runWindowModule(argc, argv);
}
} // namespace

extern "C" __attribute__((visibility("default"))) int
brindlewick_program_main(int argc, char* argv[], SpawnedWorker* prestarted) {
    static_assert(std::is_same_v<decltype(&brindlewick_program_main), ProgramMain>);
    SpawnedWorker none;
    const int status = runProgram(argc, argv, prestarted ? *prestarted : none);
    // Not taken over: no run needed it (a usage error, say).
    if (prestarted)
        discardWorker(*prestarted);
    return status;
}
