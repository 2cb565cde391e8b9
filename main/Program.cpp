#include "main/Program.h"

#include "dialogs/EraseOpt.h"
#include "dialogs/about.h"
#include "dialogs/comms.h"
#include "dialogs/comselectu.h"
#include "images/DataMem.h"
#include "images/ProgMem.h"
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

void MainProgram(Widgetset& ws) {
  InitModules();
  Application().Initialize(ws);
  CreateWindows();
  Application().Run();
  // The modules hold nothing that needs finalising: the windows go with the
  // application, and the port's descriptor is closed by the main window.
}

}  // namespace program
