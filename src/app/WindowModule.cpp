#include "app/WindowModule.h"
#include "app/CommandLine.h"
#include "app/MainPanel.h"
#include "app/MainWindow.h"
#include "app/ReadablePalette.h"
#include "app/Translations.h"
#include "platform/EndingCleanup.h"
#include "platform/Environment.h"
#include "platform/QtDialogs.h"

#include <QApplication>
#include <QTimer>

#include <type_traits>

namespace {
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
} // namespace

extern "C" __attribute__((visibility("default"))) int brindlewick_window_main(int argc,
                                                                              char* argv[]) {
    static_assert(std::is_same_v<decltype(&brindlewick_window_main), WindowMain>);
    return runWindow(argc, argv, parseCommandLine(argc, argv).paths);
}
