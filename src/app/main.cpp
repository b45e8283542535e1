#include "app/Form1.h"
#include "platform/Dialogs.h"

#include <QApplication>
#include <QScreen>
#include <QStyle>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Brindlewick"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/brindlewick.png")));
    QApplication::setStyle(QStringLiteral("Fusion"));

    QtDialogs dialogs;
    Form1 window(dialogs);
    dialogs.setParent(&window);
    window.Form_Load();
    window.setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, window.size(),
                                           window.screen()->availableGeometry()));
    window.show();
    return QApplication::exec();
}
