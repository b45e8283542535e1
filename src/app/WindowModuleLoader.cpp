#include "WindowModule.h"

#include "ConsoleOutput.h"
#include "ModuleEntry.h"

#include <QString>

int runWindowModule(int argc, char* argv[]) {
    // The window's objects live in the module, which stays loaded until the program ends.
    QString why;
    const auto windowMain =
        reinterpret_cast<WindowMain>(moduleEntryPoint(kWindowModuleName, kWindowMainSymbol, why));
    if (windowMain)
        return windowMain(argc, argv);
    writeOut(stderr,
             QStringLiteral("brindlewick: the window cannot be opened: %1\n").arg(why).toUtf8());
    return 1;
}
