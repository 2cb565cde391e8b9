// toviku: project files and the calibration file.
#include "main/toviku.h"

namespace toviku {

using namespace platform;

// Not built yet.
void TMainForm::MainFormActivate(TObject*) {}
void TMainForm::LoadOscalMenuItemClick(TObject*) {}
void TMainForm::SaveOscalMenuItemClick(TObject*) {}
void TMainForm::ProjectLoadMenuItemClick(TObject*) {}
void TMainForm::SaveProjectAsMenuItemClick(TObject*) {}
void TMainForm::LoadProject() {}

}  // namespace toviku
