// toviku: device selection and the configuration word.
#include <initializer_list>
#include <string>
#include <vector>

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

namespace {

// The configuration word's bit layout, chosen by the part's exact name:
// 1 and 2 the 16f87x families, 3 the 12ce67x, 4 and 5 the 16f628 and 16f628a,
// 6 the parts with band-gap bits, 7 every other part, from its profile.
int Layout() {
  if (Is({"16f876a/877a", "16f873a/874a"})) return 1;
  if (Is({"16f876/877", "16f873/874"})) return 2;
  if (Is({"12ce674", "12ce673"})) return 3;
  if (Is({"16f628"})) return 4;
  if (Is({"16f628a"})) return 5;
  if (Is({"16f630/676", "12f629/675"})) return 6;
  return 7;
}

// One option box and its bit; an inverted bit is set when the box is NOT ticked
// (the chip's fuses are active low for these options).
struct OptionBit {
  TCheckBox* TMainForm::*box;
  int bit;
  bool inv;
};

std::vector<OptionBit> OptionBits(int layout) {
  using M = TMainForm;
  switch (layout) {
    case 1:
      return {{&M::WatchdogCbx, 2, false}, {&M::PowerupTimerCbx, 3, true},    {&M::BrownoutCbx, 6, false},
              {&M::LvpCbx, 7, false},      {&M::DataCodeProtectCbx, 8, true}, {&M::DebugCbx, 11, true}};
    case 2:
      return {{&M::WatchdogCbx, 2, false}, {&M::PowerupTimerCbx, 3, true},    {&M::BrownoutCbx, 6, false},
              {&M::LvpCbx, 7, false},      {&M::DataCodeProtectCbx, 8, true}, {&M::ProgMemWriteCbx, 9, false},
              {&M::DebugCbx, 11, true}};
    case 3:
      return {{&M::WatchdogCbx, 3, false}, {&M::PowerupTimerCbx, 4, true}, {&M::MclrCbx, 7, false}};
    case 4:
    case 5:
      return {{&M::WatchdogCbx, 2, false}, {&M::PowerupTimerCbx, 3, true}, {&M::MclrCbx, 5, false},
              {&M::BrownoutCbx, 6, false}, {&M::LvpCbx, 7, false},         {&M::DataCodeProtectCbx, 8, true}};
    case 6:
      return {{&M::WatchdogCbx, 3, false},
              {&M::PowerupTimerCbx, 4, true},
              {&M::MclrCbx, 5, false},
              {&M::BrownoutCbx, 6, false},
              {&M::DataCodeProtectCbx, 8, true}};
    default: {
      std::vector<OptionBit> bits;
      if (CurDev.HasWdt) bits.push_back({&M::WatchdogCbx, 2, false});
      if (CurDev.HasPwrt) bits.push_back({&M::PowerupTimerCbx, 3, !CurDev.PwrtActiveHigh});
      if (CurDev.HasBor) bits.push_back({&M::BrownoutCbx, 6, false});
      if (CurDev.HasMclr) bits.push_back({&M::MclrCbx, 4, false});
      return bits;
    }
  }
}

enum Level { kNone, kUpper12, kUpper34, kAll };

bool FourLevels(int layout) {
  return layout == 2 || layout == 3 || layout == 4 || (layout == 7 && CurDev.MultiLevelCP);
}

// Base word of a protection level: the code-protect bits, with the option bits clear.
uint16_t BaseWord(int layout, Level level) {
  static constexpr uint16_t kBase[7][4] = {
      {0x3030, 0x3030, 0x3030, 0x1030}, {0x3430, 0x2420, 0x1410, 0x0400}, {0x3F60, 0x2A40, 0x1520, 0x0000},
      {0x3E00, 0x2A00, 0x1600, 0x0200}, {0x3E00, 0x3E00, 0x3E00, 0x1E00}, {0x0080, 0x0080, 0x0080, 0x0000},
  };
  if (layout == 7) {
    switch (level) {
      case kNone:
        return CurDev.CPNone;
      case kUpper12:
        return CurDev.CPUpper12;
      case kUpper34:
        return CurDev.CPUpper34;
      case kAll:
        return CurDev.CPAll;
    }
  }
  return kBase[layout - 1][level];
}

// The level of a list index: four lists hold None, Upper 1/2, Upper 3/4, All; two None, All.
Level LevelOf(int layout, int index) {
  if (FourLevels(layout)) return index >= 1 && index <= 3 ? Level(index) : kNone;
  return index == 1 ? kAll : kNone;
}

// Which list index a word's protection bits stand for; a pattern that is no
// level shows "None".
int ProtectionIndex(int layout, uint16_t w) {
  auto among = [](uint16_t v, std::initializer_list<uint16_t> levels) {
    int i = 0;
    for (uint16_t l : levels) {
      if (v == l) return i;
      ++i;
    }
    return 0;
  };
  switch (layout) {
    case 1:
    case 5:
      return (w & 0x2000) ? 0 : 1;
    case 2:
      return among(w & 0x3030, {0x3030, 0x2020, 0x1010, 0x0000});
    case 3:
      return among(w & 0x3F60, {0x3F60, 0x2A40, 0x1520, 0x0000});
    case 4:
      return among(w & 0x3C00, {0x3C00, 0x2800, 0x1400, 0x0000});
    case 6:
      return (w & 0x0080) ? 0 : 1;
    default: {
      // Every level is compared and the last match wins: profiles whose
      // levels share bits under the mask show the higher one.
      const uint16_t cp = w & CurDev.CPMask;
      int index = 0;
      if (CurDev.MultiLevelCP) {
        const uint16_t levels[] = {CurDev.CPNone, CurDev.CPUpper12, CurDev.CPUpper34, CurDev.CPAll};
        for (int i = 0; i < 4; ++i)
          if (cp == (levels[i] & CurDev.CPMask)) index = i;
      } else {
        if (cp == (CurDev.CPNone & CurDev.CPMask)) index = 0;
        if (cp == (CurDev.CPAll & CurDev.CPMask)) index = 1;
      }
      return index;
    }
  }
}

// Write-protect bits 10-9 of layout 1 for the up-down position 0..3 (11, 10, 01, 00).
uint16_t WriteProtectBits(int position) { return static_cast<uint16_t>((3 - (position & 3)) << 9); }

}  // namespace

void TMainForm::ControlsToConfig(int Mode) {
  const int layout = Layout();
  const Level level = Mode == 1 ? kNone : Mode == 2 ? kAll : LevelOf(layout, ProtectComboBox->ItemIndex());
  uint16_t w = BaseWord(layout, level);
  for (const OptionBit& o : OptionBits(layout))
    if ((this->*o.box)->Checked() != o.inv) w |= static_cast<uint16_t>(1u << o.bit);
  if (layout == 1) w |= WriteProtectBits(PMProtectUpDown->Position());

  const int osc = OscBox->ItemIndex() < 0 ? 0 : OscBox->ItemIndex();
  switch (layout) {
    case 3:
    case 6:
      w |= static_cast<uint16_t>(osc & 7);
      break;
    case 4:
    case 5:
      // The oscillator code's high bit is bit 4, apart from bits 1-0.
      w |= static_cast<uint16_t>(osc < 4 ? osc : 0x10 | (osc - 4));
      break;
    default:
      w |= static_cast<uint16_t>(osc & 3);
  }
  ConfigWord = w;
}

void TMainForm::ConfigToControls() {
  const int layout = Layout();
  const uint16_t w = ConfigWord;
  for (const OptionBit& o : OptionBits(layout)) (this->*o.box)->SetChecked(((w >> o.bit) & 1u) != (o.inv ? 1u : 0u));

  int osc = 0;
  switch (layout) {
    case 3:
    case 6:
      osc = w & 7;
      break;
    case 4:
    case 5:
      osc = (w & 0x10) ? 4 + (w & 3) : (w & 3);
      break;
    default:
      osc = w & 3;
  }
  if (layout == 1) {
    PMProtectUpDown->SetPosition(3 - ((w >> 9) & 3));
    ShowPMProtect();
  }
  const int protection = ProtectionIndex(layout, w);
  OscBox->SetItemIndex(osc);
  ProtectComboBox->SetItemIndex(protection);
}

void TMainForm::ShowPMProtect() {
  const int position = PMProtectUpDown->Position();
  ProgMemWriteCbx->SetChecked(position != 0);
  // The protected range grows with the part's program memory.
  const bool small = CurDev.Name == "16f873a/874a";
  static constexpr const char* kSmall[] = {"Write Protect Program Memory", "Write Protect 0000 to 00FF",
                                           "Write Protect 0000 to 03FF", "Write Protect 0000 to 07FF"};
  static constexpr const char* kLarge[] = {"Write Protect Program Memory", "Write Protect 0000 to 00FF",
                                           "Write Protect 0000 to 07FF", "Write Protect 0000 to 0FFF"};
  ProgMemWriteCbx->SetCaption((small ? kSmall : kLarge)[position & 3]);
}

void TMainForm::PMProtectUpDownClick(TObject*, TUDBtnType) { ShowPMProtect(); }

void TMainForm::ProgMemWriteCbxClick(TObject*) {
  // Only the user's own tick moves the write-protect range; the ticks set by
  // ShowPMProtect and by the mappings follow the range.
  if (!ProgMemWriteCbx->ClickedByUser() || !PMProtectUpDown->Visible()) return;
  PMProtectUpDown->SetPosition(ProgMemWriteCbx->Checked() ? 1 : 0);
  ShowPMProtect();
}

void TMainForm::BuildConfigBtnClick(TObject*) {
  ControlsToConfig(0);
  // The band-gap bits are the chip's calibration: keep those the field holds.
  if (Layout() == 6) ConfigWord |= static_cast<uint16_t>(StrToInt("$" + ConfigMaskEdit->Text()) & 0x3000);
  ConfigMaskEdit->SetText(IntToHex(ConfigWord, 4));
}

void TMainForm::ExpandConfigBtnClick(TObject*) {
  ConfigWord = static_cast<uint16_t>(StrToInt("$" + ConfigMaskEdit->Text()) & 0xFFFF);
  ConfigToControls();
}

}  // namespace toviku
