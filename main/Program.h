// The program body, over whichever widgetset renders it.
#pragma once

#include "platform/Widgetset.h"

namespace program {

// Every module's initialisation, each after the modules it uses; the window
// modules in the order the program body needs (the main window's last).
void InitModules();
// Creates the seven windows in the fixed order; the first, TMainForm, becomes
// the application's main window. The application must be initialised.
void CreateWindows();
// The whole program: modules, application, windows, event loop, finalisation.
// However it ends (an error it throws, exit() from inside the loop, Ctrl-C,
// kill, a logout or its terminal closed), the port is let go as "Release Port"
// does. Such a signal ends it as that signal ends a program, with no box shown
// and no settings written; one ignored at start stays ignored. SIGKILL, a crash
// (a fault, abort(), a signal that dumps core, Ctrl-\ among them) and a signal
// no terminal or logout sends (SIGPIPE, SIGALRM, SIGUSR1 ...) leave the line as
// the program held it.
void MainProgram(platform::Widgetset& ws);
// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed, so that no
// file the program opens (the port among them) takes one and gets its text.
// First thing at start, before anything opens a file.
void KeepStandardDescriptors();

}  // namespace program
