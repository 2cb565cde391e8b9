// toviku: the operation guard: Stop, Continue, Abort.
#include "main/toviku.h"

#include "dialogs/comms.h"

namespace toviku {

using namespace platform;

// Not built yet.
void TMainForm::StopBtnClick(TObject*) {}
void TMainForm::ContinueBtnClick(TObject*) {}
void TMainForm::AbortBtnClick(TObject*) {}
void TMainForm::HideAll() {}
void TMainForm::UnHideAll() {}
bool TMainForm::Aborted(bool Flag) { return Flag; }

ChipOperation::ChipOperation() {
  ++OperationDepth;
  comms::ChipOperationRunning = true;
}

ChipOperation::~ChipOperation() {
  if (--OperationDepth <= 0) {
    OperationDepth = 0;
    comms::ChipOperationRunning = false;
  }
}

}  // namespace toviku
