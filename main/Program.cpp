#include "main/Program.h"

#include <cstdlib>

#include "dialogs/EraseOpt.h"
#include "dialogs/about.h"
#include "dialogs/comms.h"
#include "dialogs/comselectu.h"
#include "images/DataMem.h"
#include "images/ProgMem.h"
#include "link/ProgrammerLink.h"
#include "main/toviku.h"
#include "platform/Forms.h"

namespace program {

using namespace platform;

void InitModules() {
  comselectu::ComSelectUnitInit();
  comms::CommsUnitInit();
  about::AboutUnitInit();
  DataMem::DataMemUnitInit();
  ProgMem::ProgMemUnitInit();
  EraseOpt::EraseOptUnitInit();
  toviku::MainWindowUnitInit();
}

void CreateWindows() {
  TApplication& app = Application();
  // The main window's creation runs before the other six exist.
  app.CreateForm(toviku::MainForm);
  app.CreateForm(comselectu::ComSelectDlg);
  app.CreateForm(comms::CommsForm);
  app.CreateForm(about::AboutForm);
  app.CreateForm(DataMem::DataMemForm);
  app.CreateForm(ProgMem::ProgMemForm);
  app.CreateForm(EraseOpt::EraseOptionsForm);
}

namespace {

// The main window's close lets the port go, but the program also ends without it:
// Cancel in an exception report, a loop that ends with the windows up, an error
// before the loop, and exit() from inside the loop (a library may end so when
// its display goes away). A line that another process keeps open (a getty, a
// simulator) would keep the exclusive mode after a bare close and refuse every
// later opener.
void LetThePortGo() { ProgrammerLink::PortClose(); }

struct LetThePortGoAtEnd {
  LetThePortGoAtEnd() = default;
  LetThePortGoAtEnd(const LetThePortGoAtEnd&) = delete;
  LetThePortGoAtEnd& operator=(const LetThePortGoAtEnd&) = delete;
  ~LetThePortGoAtEnd() { LetThePortGo(); }
};

}  // namespace

void MainProgram(Widgetset& ws) {
  static const bool atExit = std::atexit(LetThePortGo) == 0;
  (void)atExit;
  const LetThePortGoAtEnd atEnd;
  InitModules();
  Application().Initialize(ws);
  CreateWindows();
  Application().Run();
  // The modules hold nothing else that needs finalising: the windows go with the application.
}

}  // namespace program
