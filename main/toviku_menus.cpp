// toviku: the port entries of the System menu.
#include "main/toviku.h"

namespace toviku {

using namespace platform;

// Not built yet.
void TMainForm::SystemSelectPortMenuItemClick(TObject*) {}
void TMainForm::SystemInitPortMenuItemClick(TObject*) {}
void TMainForm::SystemReleasePortMenuItemClick(TObject*) {}

}  // namespace toviku
