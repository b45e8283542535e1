#pragma once

#include <QString>

// The entry point of one of the program's own modules, found beside the program (a build) or in
// ../libexec/brindlewick (an installation). The module is loaded for good: what it makes lives in
// it until the program ends. Nothing when it cannot be found or loaded, or has no such entry
// point, with why.
void* moduleEntryPoint(const char* moduleName, const char* symbol, QString& why);
