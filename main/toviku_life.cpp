// toviku: start-up, exit and the settings file.
#include "main/toviku.h"

namespace toviku {

using namespace platform;

// Not built yet.
void TMainForm::MainFormCreate(TObject*) {}
void TMainForm::MainFormShow(TObject*) {}
void TMainForm::MainFormCloseQuery(TObject*, bool&) {}
void TMainForm::MainFormClose(TObject*, TCloseAction&) {}
void TMainForm::FileQuitMenuItemClick(TObject*) {}

}  // namespace toviku
