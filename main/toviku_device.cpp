// toviku: device selection and the configuration word.
#include "main/toviku.h"

namespace toviku {

using namespace platform;

// Not built yet.
void TMainForm::DeviceComboBoxChange(TObject*) {}
void TMainForm::DeviceComboBoxKeyPress(TObject*, char&) {}
void TMainForm::OscBoxKeyPress(TObject*, char&) {}
void TMainForm::ProtectComboBoxKeyPress(TObject*, char&) {}
void TMainForm::ProgMemWriteCbxClick(TObject*) {}
void TMainForm::PMProtectUpDownClick(TObject*, TUDBtnType) {}
void TMainForm::BuildConfigBtnClick(TObject*) {}
void TMainForm::ExpandConfigBtnClick(TObject*) {}
void TMainForm::SetDeviceValues(const std::string&, bool) {}
void TMainForm::ControlsToConfig(int) {}
void TMainForm::ConfigToControls() {}
void TMainForm::ShowPMProtect() {}

}  // namespace toviku
