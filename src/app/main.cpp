#include "app/CommandLine.h"
#include "app/ConsoleOutput.h"
#include "app/HeadlessRun.h"
#include "app/MainPanel.h"
#include "app/MainWindow.h"
#include "app/ReadablePalette.h"
#include "app/Translations.h"
#include "app/VersionText.h"
#include "platform/Dialogs.h"
#include "platform/EndingCleanup.h"
#include "platform/Environment.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

namespace {
void print(FILE* stream, const QString& text) {
    writeOut(stream, text.toUtf8());
}

// Without any display the window cannot open; Qt would abort.
bool hasDisplay() {
    return qEnvironmentVariableIsSet("QT_QPA_PLATFORM") || qEnvironmentVariableIsSet("DISPLAY") ||
           qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
}

int runWindow(int argc, char* argv[], const QStringList& paths) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Brindlewick"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/brindlewick.png")));
    // Docks and task switchers match the window to its installed desktop entry by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.brindlewick.Brindlewick"));
    QApplication::setStyle(QStringLiteral("Fusion"));
    // The window is designed white, so it keeps a light palette whatever the desktop's scheme;
    // the message boxes and the file, folder and input dialogs take the same one, rather than a
    // dark box over a light window.
    useReadablePaletteEverywhere();
    const Translations translations; // the system's language

    // Ended by a signal, the program takes its workers and its temporary icons with it.
    endingCleanup::cleanUpOnSignals();
    QtDialogs dialogs;
    const Environment environment = Environment::real();
    MainWindow window(dialogs, environment);
    dialogs.setParent(&window);
    window.centreOnScreen();
    window.load();
    window.show();
    // The converter workers start while the user fills the list, so that the first run (and
    // About) finds them ready.
    QTimer::singleShot(0, &window, [&window] { window.form().startConverterWorkers(); });
    // Pictures and folders named on the command line go in as a drop would, once the window
    // is up.
    if (!paths.isEmpty())
        QTimer::singleShot(0, &window, [&window, paths] { window.form().addPaths(paths); });
    return QApplication::exec();
}

// Everything but the window needs no display: help, version, usage errors and conversions run
// on a plain application object, in the user's language.
int runWithoutWindow(int argc, char* argv[]) {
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
        return checkedStandardOutput(HeadlessRun(commandLine).exec());
    case CommandLine::Mode::Window:
        break;
    }
    print(stderr, QStringLiteral("brindlewick: ") + noDisplayText() + QLatin1Char('\n'));
    return 1;
}
} // namespace

int main(int argc, char* argv[]) {
    const CommandLine commandLine = parseCommandLine(argc, argv);
    if (commandLine.mode != CommandLine::Mode::Window || !hasDisplay())
        return runWithoutWindow(argc, argv);
    return runWindow(argc, argv, commandLine.paths);
}
