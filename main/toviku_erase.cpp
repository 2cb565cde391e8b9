// toviku: bulk erase, the command sequence each part needs to clear its
// memories and its code protection, and the Action menu's "Erase Flash".
#include <cstdint>
#include <string_view>

#include "device/PicOps.h"
#include "dialogs/EraseOpt.h"
#include "images/ProgMem.h"
#include "main/toviku.h"
#include "platform/Dialogs.h"
#include "platform/services/Conversions.h"

namespace toviku {

using namespace platform;

namespace {

// The part's chip-erase command and the time the cell array needs after
// each erase command before the next one may come.
constexpr uint8_t kChipErase = 0x1F;
constexpr uint8_t kBulkEraseProgram = 0x09;
constexpr uint8_t kBulkEraseData = 0x0B;
constexpr int kEraseWait = 20;  // [ms]

enum class EraseGroup { A, B, C, D };

EraseGroup GroupOf(std::string_view name) {
  if (name == "16f873a/874a" || name == "16f876a/877a") return EraseGroup::A;
  if (name == "16f630/676" || name == "12f629/675") return EraseGroup::B;
  if (name == "16f628a") return EraseGroup::C;
  return EraseGroup::D;
}

// One power cycle around an erase sequence: the power-off goes out after the
// last step, after a failed step, after a failed power-on and when an error
// escapes.
template <class Steps>
bool PoweredErase(TMainForm& f, Steps steps) {
  struct Off {
    TMainForm& f;
    ~Off() { f.PicPowerOff(); }
  } off{f};
  return f.PicPowerOn() && steps();
}

bool Command(uint8_t command) { return PicOps::SendDeviceCommand(command); }

bool EraseSequence(TMainForm& f, EraseGroup group) {
  switch (group) {
    case EraseGroup::A:
      return Command(kChipErase) && (f.Delay(kEraseWait), true);
    case EraseGroup::B:
      // Configuration 0000h puts the counter on the configuration memory, so
      // the bulk erase takes the code protection with the program memory.
      return PicOps::LoadConfiguration(0x0000) && Command(kBulkEraseProgram) && (f.Delay(kEraseWait), true) &&
             Command(kBulkEraseData) && (f.Delay(kEraseWait), true);
    case EraseGroup::C:
      return PicOps::LoadConfiguration(0x3FFF) && PicOps::LoadDataForProgMem(0x3FFF) && Command(kBulkEraseProgram) &&
             (f.Delay(kEraseWait), true) && Command(kBulkEraseData) && (f.Delay(kEraseWait), true);
    case EraseGroup::D: {
      if (!PicOps::LoadConfiguration(0x3FFF)) return false;
      // Seven steps from 2000h to the configuration word at 2007h: the
      // protection is cleared only with the counter standing on it.
      for (int i = 0; i < 7; ++i)
        if (!PicOps::IncAddress()) return false;
      return Command(0x01) && Command(0x07) && Command(0x08) && (f.Delay(kEraseWait), true) && Command(0x01) &&
             Command(0x07) && (f.Delay(kEraseWait), true);
    }
  }
  return false;
}

// The calibration word read before an erase that then failed: it goes into
// the image cell of the last program address and into the calibration field,
// so that the user can write it back, as after reading it from the chip.
void KeepCalibration(TMainForm& f, uint16_t word) {
  ProgMem::SetWordText(CurDev.PMLast, IntToHex(word, 4));
  f.OscalMaskEdit->SetText(IntToHex(word & 0xFF, 2));
}

}  // namespace

bool TMainForm::UnProtect(bool Interactive) {
  ChipOperation operation;
  const EraseGroup group = GroupOf(CurDev.Name);
  if (group != EraseGroup::B) return PoweredErase(*this, [this, group] { return EraseSequence(*this, group); });

  // These parts carry factory calibration that the erase clears: the
  // oscillator word at the last program address and the band-gap bits 13-12
  // of the configuration word. Both are restored unless the user says not to.
  EraseOpt::TEraseOptionsForm& options = *EraseOpt::EraseOptionsForm;
  options.BGBitsCbx->SetChecked(true);
  options.RestoreOscalCbx->SetChecked(true);
  if (Interactive && options.ShowModal() != mrOk) return true;  // cancelled: nothing erased
  const bool restoreOscal = options.RestoreOscalCbx->Checked();
  const bool restoreBandgap = options.BGBitsCbx->Checked();

  uint16_t oscal = 0, config = 0;
  if (restoreOscal && !PicReadOscal(oscal)) return false;
  if (restoreBandgap && !ReadPicConfig(config)) return false;

  // From here on the chip may have lost its calibration word: a failure
  // leaves the saved word where the user can write it back.
  const bool ok = PoweredErase(*this, [this] { return EraseSequence(*this, EraseGroup::B); }) &&
                  (!restoreOscal || PicWriteOscal(oscal)) &&
                  // Bits 8-0 (options and protection) to their erased 1s; only the
                  // band-gap and the reserved bits come from the chip's old word.
                  (!restoreBandgap || WritePicConfig(config | 0x01FF, false));
  if (!ok && restoreOscal) KeepCalibration(*this, oscal);
  return ok;
}

void TMainForm::ActionErasePicMenuItemClick(TObject*) {
  if (OperationRunning()) return;  // one chip operation at a time
  ChipOperation operation;
  HideAll();
  try {
    if (MessageDlg("This Process will Unprotect and Erase the Device! Proceed?", TMsgDlgType::mtWarning, mbOKCancel) ==
            mrOk &&
        !UnProtect(true))
      MessageDlg("Error! UnProtecting Pic...", TMsgDlgType::mtError, mbOK);
  } catch (...) {
    UnHideAll();
    throw;
  }
  UnHideAll();
}

}  // namespace toviku
