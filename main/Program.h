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
// However it ends (also through an error it throws), the port is let go as
// "Release Port" does.
void MainProgram(platform::Widgetset& ws);

}  // namespace program
