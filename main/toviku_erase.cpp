// toviku: bulk erase.
#include "main/toviku.h"

namespace toviku {

using namespace platform;

// Not built yet.
void TMainForm::ActionErasePicMenuItemClick(TObject*) {}
bool TMainForm::UnProtect(bool) { return false; }

}  // namespace toviku
