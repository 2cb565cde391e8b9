// toviku: Intel HEX file load and save.
#include "main/toviku.h"

namespace toviku {

using namespace platform;

// Not built yet.
void TMainForm::FileOpenMenuItemClick(TObject*) {}
void TMainForm::ReLoadMenuItemClick(TObject*) {}
void TMainForm::FileSaveMenuItemClick(TObject*) {}
bool TMainForm::LoadPicFile(bool) { return false; }
bool TMainForm::NoTargetSelected() { return false; }

}  // namespace toviku
