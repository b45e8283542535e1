#pragma once

// The window lives in a module of its own, brindlewick-window.so, so that the program itself
// starts on Qt Core alone: a conversion from the command line, --help and --version never load
// Qt Widgets and Gui and what they pull in. main() loads the module when the window opens.

// The module's entry point, which opens the window and runs it to the end: the program's
// command line as main() was given it; returns the exit code.
extern "C" {
using WindowMain = int (*)(int argc, char* argv[]);
}
inline constexpr char kWindowMainSymbol[] = "brindlewick_window_main";
inline constexpr char kWindowModuleName[] = "brindlewick-window.so";

// Loads the module, beside the program (a build) or in ../libexec/brindlewick (an installation),
// and runs its entry point. When it cannot be loaded, says why on standard error and returns 1.
int runWindowModule(int argc, char* argv[]);
