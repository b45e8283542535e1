#include "WindowModule.h"

#include "ConsoleOutput.h"

#include <QFile>
#include <QFileInfo>
#include <QString>

#include <dlfcn.h>

int runWindowModule(int argc, char* argv[]) {
    // The program's real folder, also when started through a link; there is no application
    // object yet to ask.
    const QString folder = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    const QString name = QString::fromLatin1(kWindowModuleName);
    QString why =
        QStringLiteral("%1 is not beside the program nor in ../lib/brindlewick").arg(name);
    for (const QString& candidate : {folder + QLatin1Char('/') + name,
                                     folder + QStringLiteral("/../lib/brindlewick/") + name}) {
        if (folder.isEmpty() || !QFileInfo::exists(candidate))
            continue;
        void* module = dlopen(QFile::encodeName(candidate).constData(), RTLD_LAZY | RTLD_LOCAL);
        if (!module) {
            why = QString::fromLocal8Bit(dlerror());
            break;
        }
        // The module stays loaded until the program ends: the window's objects live in it.
        const auto windowMain = reinterpret_cast<WindowMain>(dlsym(module, kWindowMainSymbol));
        if (!windowMain) {
            why = QString::fromLocal8Bit(dlerror());
            break;
        }
        return windowMain(argc, argv);
    }
    writeOut(stderr,
             QStringLiteral("brindlewick: the window cannot be opened: %1\n").arg(why).toUtf8());
    return 1;
}
