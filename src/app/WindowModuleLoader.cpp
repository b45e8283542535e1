#include "WindowModule.h"

#include "ConsoleOutput.h"

#include "platform/DataFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QString>

#include <dlfcn.h>

int runWindowModule(int argc, char* argv[]) {
    // The program's real folder, also when started through a link; there is no application
    // object yet to ask.
    const QString folder = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    const QString name = QString::fromLatin1(kWindowModuleName);
    const QString module = findHelperProgram(folder, name);
    QString why =
        QStringLiteral("%1 is neither beside the program nor in ../libexec/brindlewick").arg(name);
    if (!module.isEmpty()) {
        // The module stays loaded until the program ends: the window's objects live in it.
        void* loaded = dlopen(QFile::encodeName(module).constData(), RTLD_LAZY | RTLD_LOCAL);
        const auto windowMain =
            loaded ? reinterpret_cast<WindowMain>(dlsym(loaded, kWindowMainSymbol)) : nullptr;
        if (windowMain)
            return windowMain(argc, argv);
        why = QString::fromLocal8Bit(dlerror());
    }
    writeOut(stderr,
             QStringLiteral("brindlewick: the window cannot be opened: %1\n").arg(why).toUtf8());
    return 1;
}
