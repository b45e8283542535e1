// The real window as the program builds it, under a dark desktop palette that the end-to-end
// scripts cannot set from outside. The program's folder (for its samples and pointers) is the
// first argument.

#include "DarkPalette.h"
#include "app/MainPanel.h"
#include "app/MainWindow.h"
#include "app/ReadablePalette.h"
#include "app/Translations.h"
#include "platform/Environment.h"
#include "platform/QtDialogs.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Brindlewick"));
    QApplication::setStyle(QStringLiteral("Fusion"));
    QApplication::setPalette(darkDesktopPalette());
    useReadablePaletteEverywhere(); // as the program does over whatever the desktop set
    const Translations translations;

    QtDialogs dialogs;
    Environment environment = Environment::real();
    if (argc > 1)
        environment.programFolder = QString::fromLocal8Bit(argv[1]);
    MainWindow window(dialogs, environment);
    dialogs.setParent(&window);
    window.centreOnScreen();
    window.load();
    window.show();
    return QApplication::exec();
}
