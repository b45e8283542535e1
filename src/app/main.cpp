#include "app/Form1.h"
#include "platform/Dialogs.h"
#include "platform/Environment.h"

#include <QApplication>
#include <QScreen>
#include <QStyle>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Brindlewick"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/brindlewick.png")));
    QApplication::setStyle(QStringLiteral("Fusion"));

    QtDialogs dialogs;
    const Environment environment = Environment::real();
    Form1 window(dialogs, environment);
    dialogs.setParent(&window);
    // Centred before start-up, so that a box start-up shows is centred over it as well.
    window.setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, window.size(),
                                           window.screen()->availableGeometry()));
    window.Form_Load();
    window.show();
    return QApplication::exec();
}
