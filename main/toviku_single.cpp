// toviku: single chip operations.
#include "main/toviku.h"

namespace toviku {

using namespace platform;

// Not built yet.
void TMainForm::ReadConfigBtnClick(TObject*) {}
void TMainForm::WriteConfigBtnClick(TObject*) {}
void TMainForm::ReadIDCodeBtnClick(TObject*) {}
void TMainForm::WriteIDCodeBtnClick(TObject*) {}
void TMainForm::OsCalReadBtnClick(TObject*) {}
void TMainForm::WriteOscalBtnClick(TObject*) {}
void TMainForm::WriteConfigTestMenuItemClick(TObject*) {}
void TMainForm::ActionProtectMenuItemClick(TObject*) {}

}  // namespace toviku
