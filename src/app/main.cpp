#include "app/MainWindow.h"
#include "app/Translations.h"
#include "platform/Dialogs.h"
#include "platform/Environment.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Brindlewick"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/brindlewick.png")));
    QApplication::setStyle(QStringLiteral("Fusion"));
    const Translations translations; // the system's language

    QtDialogs dialogs;
    const Environment environment = Environment::real();
    MainWindow window(dialogs, environment);
    dialogs.setParent(&window);
    window.centreOnScreen();
    window.Form_Load();
    window.show();
    return QApplication::exec();
}
