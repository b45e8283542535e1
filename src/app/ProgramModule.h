#pragma once

#include "convert/WorkerSpawn.h"

// The program's Qt part is a module of its own, brindlewick-program.so, loaded by main() (which
// links no Qt): a conversion's first worker then starts before Qt is loaded, and ImageMagick
// loads in it while Qt loads in the program, instead of after it.

// The module's entry point: the program's command line as main() was given it, and the worker
// main() started, if it started one (pid -1 when not). The module takes the worker over, or
// ends it when nothing needs it. Returns the exit code.
extern "C" {
using ProgramMain = int (*)(int argc, char* argv[], SpawnedWorker* prestarted);
}
inline constexpr char kProgramMainSymbol[] = "brindlewick_program_main";
inline constexpr char kProgramModuleName[] = "brindlewick-program.so";
