// toviku: the batch.
#include "main/toviku.h"

namespace toviku {

using namespace platform;

// Not built yet.
void TMainForm::StartBtnClick(TObject*) {}
void TMainForm::ConfigTargetCbxClick(TObject*) {}
void TMainForm::ToDoReadCbxClick(TObject*) {}
void TMainForm::ToDoReloadCbxClick(TObject*) {}
void TMainForm::ToDoEraseCbxClick(TObject*) {}
void TMainForm::ToDoBlancCbxClick(TObject*) {}
void TMainForm::ToDoWriteCbxClick(TObject*) {}
void TMainForm::ToDoVerifyCbxClick(TObject*) {}
void TMainForm::ToDoProtectCbxClick(TObject*) {}
void TMainForm::ProgMemMaxBtnClick(TObject*) {}
void TMainForm::DataMemBaxBtnClick(TObject*) {}
bool TMainForm::NothingToDo() { return false; }
void TMainForm::CheckAddresses() {}
void TMainForm::AlignAddresses() {}

}  // namespace toviku
