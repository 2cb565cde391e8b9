// toviku: device selection and the configuration word.
#include <initializer_list>
#include <string>

#include "images/DataMem.h"
#include "main/toviku.h"
#include "platform/services/Conversions.h"

namespace toviku {

using namespace platform;

namespace {

// The part a start-up with an unknown name in the settings falls back to.
constexpr std::string_view kDefaultDevice = "16f628";

bool InCatalogue(const std::string& name) {
  if (name.empty()) return false;  // unnamed rows are no profiles
  for (const PicDevices::DevSpecs& row : PicDevices::DevTable)
    if (row.Name == name) return true;
  return false;
}

bool Is(std::initializer_list<std::string_view> names) {
  for (std::string_view n : names)
    if (CurDev.Name == n) return true;
  return false;
}

void Fill(TComboBox* box, std::initializer_list<const char*> entries, int selected) {
  box->Items.Clear();
  for (const char* e : entries) box->Items.Add(e);
  box->SetItemIndex(selected);
}

// Enabled keeping its tick, or unticked and then disabled.
void KeepOrClear(TCheckBox* box, bool has) {
  if (has) {
    box->SetEnabled(true);
  } else {
    box->SetChecked(false);
    box->SetEnabled(false);
  }
}

}  // namespace

// ---- device selection -----------------------------------------------------------

void TMainForm::SetDeviceValues(const std::string& Name, bool CloseDataWindow) {
  if (InCatalogue(Name)) {
    PicDevices::FindDevice(Name, CurDev);
  } else {
    // Never run on an empty profile: keep the part selected before (at
    // start-up there is none yet) and show its name in the list again.
    if (CurDev.Name.empty()) PicDevices::FindDevice(kDefaultDevice, CurDev);
    DeviceComboBox->SetText(std::string(CurDev.Name));
  }

  Fill(OscBox, {"LP", "XT", "HS", "RC"}, 3);
  if (Is({"16f628a", "16f630/676", "12f629/675"}))
    Fill(OscBox, {"LP", "XT", "HS", "ExtClk", "IntOsc IO", "IntOsc Clockout", "RCOsc IO", "RCOsc Clockout"}, 7);
  if (Is({"16f628"})) Fill(OscBox, {"LP", "XT", "HS", "EC", "IntRC IO", "IntRC Clockout", "ER IO", "ER Clockout"}, 7);
  if (Is({"12ce674", "12ce673"}))
    Fill(OscBox, {"LP", "XT", "HS", "Invalid !", "IntRC IO", "IntRC Clockout", "ExtRC IO", "ExtRC Clockout"}, 7);
  if (Is({"12c508/518", "12c509/519"})) Fill(OscBox, {"LP", "XT", "Internal RC", "External RC"}, 3);

  KeepOrClear(WatchdogCbx, CurDev.HasWdt);
  KeepOrClear(PowerupTimerCbx, CurDev.HasPwrt);
  KeepOrClear(BrownoutCbx, CurDev.HasBor);

  ProtectComboBox->Items.Clear();
  ProtectComboBox->Items.Add("None");
  if (CurDev.MultiLevelCP) {
    ProtectComboBox->Items.Add(Is({"12ce673"}) ? "Invalid !" : "Upper 1/2");
    ProtectComboBox->Items.Add("Upper 3/4");
  }
  ProtectComboBox->Items.Add("All");
  ProtectComboBox->SetItemIndex(0);

  KeepOrClear(LvpCbx, CurDev.HasLvp);
  KeepOrClear(DebugCbx, CurDev.HasDebug);

  if (CurDev.HasWrt && Is({"16f873a/874a", "16f876a/877a"})) {
    ProgMemWriteCbx->SetEnabled(true);
    PMProtectUpDown->SetVisible(true);
    PMProtectUpDown->SetPosition(0);
    ShowPMProtect();
  } else if (CurDev.HasWrt) {
    ProgMemWriteCbx->SetEnabled(true);
    PMProtectUpDown->SetVisible(false);
    ProgMemWriteCbx->SetCaption("Program Memory Write Enable");
  } else {
    ProgMemWriteCbx->SetChecked(false);
    ProgMemWriteCbx->SetEnabled(false);
    PMProtectUpDown->SetVisible(false);
    ProgMemWriteCbx->SetCaption("Program Memory Write Enable");
  }

  KeepOrClear(DataCodeProtectCbx, CurDev.HasCpd);

  // Disabled first, then unticked (the other boxes go the other way round).
  MclrCbx->SetEnabled(CurDev.HasMclr);
  if (!CurDev.HasMclr) MclrCbx->SetChecked(false);
  ParityErrCbx->SetEnabled(CurDev.HasParity);
  if (!CurDev.HasParity) ParityErrCbx->SetChecked(false);

  OscalBox->SetEnabled(CurDev.HasOscal);
  LoadOscalMenuItem->SetEnabled(CurDev.HasOscal);
  SaveOscalMenuItem->SetEnabled(CurDev.HasOscal);

  // The calibration word sits on the last program address: the range stops before it.
  ProgStartMaskEdit->SetText("0000");
  ProgEndMaskEdit->SetText(IntToHex(CurDev.HasOscal ? CurDev.PMLast - 1 : CurDev.PMLast, 4));
  DataStartMaskEdit->SetText("00");
  DataEndMaskEdit->SetText(IntToHex(CurDev.DMLast, 2));

  if (CurDev.HasEeprom) {
    DataMemBox->SetEnabled(true);
    ViewDataMemoryMenuItem->SetEnabled(true);
    ActionErasePicMenuItem->SetEnabled(true);
    DataMemTargetCbx->SetEnabled(true);
    ToDoEraseCbx->SetEnabled(true);
  } else {
    DataMemBox->SetEnabled(false);
    ViewDataMemoryMenuItem->SetEnabled(false);
    ActionErasePicMenuItem->SetEnabled(false);
    DataMemTargetCbx->SetChecked(false);
    DataMemTargetCbx->SetEnabled(false);
    if (CloseDataWindow && DataMem::DataMemForm && DataMem::DataMemForm->Showing()) DataMem::DataMemForm->Close();
    ToDoEraseCbx->SetChecked(false);
    ToDoEraseCbx->SetEnabled(false);
  }
}

void TMainForm::DeviceComboBoxChange(TObject*) {
  SetDeviceValues(DeviceComboBox->Text(), true);
  ConfigWord = static_cast<uint16_t>(StrToInt("$" + ConfigMaskEdit->Text()));
  ConfigToControls();
}

// The three lists are chosen from, never typed into.
void TMainForm::DeviceComboBoxKeyPress(TObject*, char& Key) { Key = 0; }
void TMainForm::OscBoxKeyPress(TObject*, char& Key) { Key = 0; }
void TMainForm::ProtectComboBoxKeyPress(TObject*, char& Key) { Key = 0; }

// ---- the configuration word -------------------------------------------------------

// Not built yet.
void TMainForm::ProgMemWriteCbxClick(TObject*) {}
void TMainForm::PMProtectUpDownClick(TObject*, TUDBtnType) {}
void TMainForm::BuildConfigBtnClick(TObject*) {}
void TMainForm::ExpandConfigBtnClick(TObject*) {}
void TMainForm::ControlsToConfig(int) {}
void TMainForm::ConfigToControls() {}
void TMainForm::ShowPMProtect() {}

}  // namespace toviku
