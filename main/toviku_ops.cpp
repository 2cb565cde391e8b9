// toviku: chip operations on memory areas.
#include <string>

#include "device/PicOps.h"
#include "images/DataMem.h"
#include "images/ProgMem.h"
#include "link/ProgrammerLink.h"
#include "main/toviku.h"
#include "platform/Dialogs.h"
#include "platform/services/Conversions.h"

namespace toviku {

using namespace platform;

namespace {

// The programmer's socket code of the ICSP connector.
constexpr uint8_t kIcspSocket = 3;

// A range from the two fields of an area: the start and the exclusive end,
// both 16-bit. False without a message and without a command when a field is
// not hexadecimal or the range leaves the image (a block read there would
// address cells that do not exist); the address-order box when start > end.
bool GoRange(const TMaskEdit& startEdit, const TMaskEdit& endEdit, int imageSize, const char* orderMessage,
             uint16_t& Start, uint16_t& EndExcl) {
  int32_t s = 0, e = 0;
  if (!TryStrToInt("$" + startEdit.Text(), s) || !TryStrToInt("$" + endEdit.Text(), e)) return false;
  Start = static_cast<uint16_t>(s);
  EndExcl = static_cast<uint16_t>(e + 1);
  // An end of FFFFh wraps to an exclusive end of 0 and so reads as below any start.
  if (int{Start} > int{EndExcl} - 1) {
    MessageDlg(orderMessage, TMsgDlgType::mtError, mbOK);
    return false;
  }
  if (int{EndExcl} > imageSize) return false;
  if (Start == 0) return true;
  return PicOps::SkipAddresses(Start);
}

}  // namespace

bool TMainForm::PicPowerOn() {
  ChipOperation op;
  const uint8_t socket = ICSPRbtn->Checked() ? kIcspSocket : CurDev.Socket;
  return PicOps::PowerOn(socket, CurDev.Flags);
}

bool TMainForm::PicPowerOff() {
  ChipOperation op;
  return PicOps::PowerOff();
}

bool TMainForm::PicGoStartAddress(uint16_t& Start, uint16_t& EndExcl) {
  ChipOperation op;
  return GoRange(*ProgStartMaskEdit, *ProgEndMaskEdit, ProgMem::kProgWords,
                 "Error! Program Memory Start Address > End Address...", Start, EndExcl);
}

bool TMainForm::PicGoDataStartAddress(uint16_t& Start, uint16_t& EndExcl) {
  ChipOperation op;
  return GoRange(*DataStartMaskEdit, *DataEndMaskEdit, DataMem::kDataBytes,
                 "Error! Data Memory Start Address > End Address...", Start, EndExcl);
}

namespace {

// 12-bit parts stand one step before program address 0 after power-on.
bool Family4() { return CurDev.Algo == 4; }
// These parts keep their band-gap calibration in bits 13-12 of the configuration word.
bool HasBandgapBits() { return CurDev.Name == "16f630/676" || CurDev.Name == "12f629/675"; }

// The target's power for one operation: on at the start and, once that
// succeeded, off when the operation ends on any path, also when an error
// escapes. `offAfterFailedOn`: the power-off goes out even after a failed
// power-on (the calibration-word members and the plain configuration write,
// which the erase sequences use).
class PoweredTarget {
 public:
  PoweredTarget(TMainForm& f, bool offAfterFailedOn) : f_(f), on_(f.PicPowerOn()), off_(on_ || offAfterFailedOn) {}
  ~PoweredTarget() {
    if (off_) f_.PicPowerOff();
  }
  PoweredTarget(const PoweredTarget&) = delete;
  PoweredTarget& operator=(const PoweredTarget&) = delete;
  bool On() const { return on_; }

 private:
  TMainForm& f_;
  bool on_;
  bool off_;
};

// One range member: what it sends around the block loop.
struct RangeSpec {
  const char* status;
  bool family4Step;  // the increment past the configuration word
  bool (*before)();  // registers before positioning, or null
  bool (TMainForm::*position)(uint16_t&, uint16_t&);
  bool (*select)();                          // after positioning
  unsigned block;                            // words or bytes per full block
  bool (*full)(uint16_t start);              // one full block at start
  bool (*last)(uint16_t start, uint16_t n);  // the short last block
};

// The block loop of the range reads and blank checks: one block per turn, the
// pending events handled between turns, so Stop, Continue and Abort reach it.
bool RunRange(TMainForm& f, const RangeSpec& r) {
  ChipOperation op;
  Stopped = AbortRequested = WorkDone = false;
  PoweredTarget power(f, false);
  if (!power.On()) return false;
  f.MsgLabel->SetCaption(r.status);
  if (r.family4Step && Family4() && !PicOps::IncAddress()) return false;
  if (r.before && !r.before()) return false;
  uint16_t start = 0, endExcl = 0;
  if (!(f.*r.position)(start, endExcl)) return false;
  TProgressBar& bar = *f.ProgressBar;
  bar.SetMax(endExcl - start);
  bar.SetPosition(bar.Min());
  bar.SetStep(static_cast<int>(r.block));
  if (!r.select()) return false;

  unsigned at = start;
  const unsigned end = endExcl;
  for (;;) {
    // The bar counts handled blocks only; a paused turn leaves it alone.
    const bool paused = Stopped;
    if (!paused) {
      if (at + r.block <= end) {
        if (!r.full(static_cast<uint16_t>(at))) return false;
        at += r.block;
      } else {
        if (end != at && !r.last(static_cast<uint16_t>(at), static_cast<uint16_t>(end - at))) return false;
        WorkDone = true;
      }
      bar.StepIt();
    }
    if (at == end || WorkDone || AbortRequested) {
      if (!paused) bar.StepIt();
      f.Work();
      return true;
    }
    // Paused, nothing is due until the user clicks: sleep until the next event.
    if (paused)
      f.PausedTurn();
    else
      f.Work();
  }
}

bool ReadProgFull(uint16_t start) { return PicOps::ReadProgMemBlock(start, 8); }
bool ReadProgLast(uint16_t start, uint16_t n) {
  return PicOps::PrepareProgMemRead(static_cast<uint8_t>(n)) && PicOps::ReadProgMemBlock(start, n);
}
bool ReadDataFull(uint16_t start) { return PicOps::ReadDataMemBlock(start, 8); }
bool ReadDataLast(uint16_t start, uint16_t n) {
  return PicOps::PrepareDataMemRead(static_cast<uint8_t>(n)) && PicOps::ReadDataMemBlock(start, n);
}
bool BlancProgFull(uint16_t) { return PicOps::BlancCheckProgBlock(64); }
bool BlancProgLast(uint16_t, uint16_t n) { return PicOps::BlancCheckProgBlock(n); }
bool BlancDataFull(uint16_t) { return PicOps::BlancCheckDataBlock(16); }
bool BlancDataLast(uint16_t, uint16_t n) { return PicOps::BlancCheckDataBlock(n); }

// The blank word a blank check compares with, in 22h/23h.
bool ExpectBlankProg() {
  return ProgrammerLink::RegWrite(0x22, Family4() ? 0x0F : 0x3F) && ProgrammerLink::RegWrite(0x23, 0xFF);
}
bool ExpectBlankData() { return ProgrammerLink::RegWrite(0x22, 0x00) && ProgrammerLink::RegWrite(0x23, 0xFF); }

// A read with the count register at 0 for the whole 8-word blocks; the short
// last block sets its own count.
bool SelectProgRead() { return PicOps::PrepareProgMemRead(0); }
bool SelectDataRead() { return PicOps::PrepareDataMemRead(0); }
bool SelectProgMem() { return ProgrammerLink::RegAnd(0x24, 0xFE); }
bool SelectDataMem() { return ProgrammerLink::RegOr(0x24, 0x01); }

// 32h is cleared before every read of the ID locations or the configuration word.
bool ClearReadState() { return ProgrammerLink::RegWrite(0x32, 0x00); }

// The status text of a single-location member, shown before its first command.
void ShowStatus(TMainForm& f, const char* text) {
  f.MsgLabel->SetCaption(text);
  f.Work();
}

bool ReadIdFromChip(TMainForm& f, const char* status, uint16_t& id) {
  ChipOperation op;
  PoweredTarget power(f, false);
  if (!power.On()) return false;
  ShowStatus(f, status);
  return ClearReadState() && PicOps::ReadIDCode(id);
}

bool ReadConfigFromChip(TMainForm& f, const char* status, uint16_t& word) {
  ChipOperation op;
  PoweredTarget power(f, false);
  if (!power.On()) return false;
  if (status) ShowStatus(f, status);
  return ClearReadState() && PicOps::ReadConfigWord(word);
}

}  // namespace

bool TMainForm::PicReadProgMem() {
  return RunRange(*this, {"Reading Program Memory ...", true, nullptr, &TMainForm::PicGoStartAddress, SelectProgRead, 8,
                          ReadProgFull, ReadProgLast});
}

bool TMainForm::PicReadDataMem() {
  return RunRange(*this, {"Reading Data Memory ...", false, nullptr, &TMainForm::PicGoDataStartAddress, SelectDataRead,
                          8, ReadDataFull, ReadDataLast});
}

bool TMainForm::PicBlancProgMem() {
  return RunRange(*this, {"Program Memory Blanc Check...", true, ExpectBlankProg, &TMainForm::PicGoStartAddress,
                          SelectProgMem, 64, BlancProgFull, BlancProgLast});
}

bool TMainForm::PicBlancDataMem() {
  return RunRange(*this, {"Data Memory Blanc Check...", true, ExpectBlankData, &TMainForm::PicGoDataStartAddress,
                          SelectDataMem, 16, BlancDataFull, BlancDataLast});
}

bool TMainForm::PicReadIDCode() {
  uint16_t id = 0;
  if (!ReadIdFromChip(*this, "Reading ID Code ...", id)) return false;
  IDCode = id;
  IDCodeMaskEdit->SetText(IntToHex(IDCode, 4));
  return true;
}

bool TMainForm::PicBlancIDCode() {
  uint16_t id = 0;
  return ReadIdFromChip(*this, "ID Code Blanc Check...", id) && id == 0xFFFF;
}

bool TMainForm::PicVerifyIDCode() {
  uint16_t id = 0;
  return ReadIdFromChip(*this, "Verify ID Code...", id) && IntToHex(id, 4) == IDCodeMaskEdit->Text();
}

bool TMainForm::PicReadConfig() {
  uint16_t word = 0;
  if (!ReadConfigFromChip(*this, "Reading Configuration Word ...", word)) return false;
  ConfigWord = word;
  ConfigMaskEdit->SetText(IntToHex(ConfigWord, 4));
  ConfigToControls();
  return true;
}

bool TMainForm::PicBlancConfig() {
  uint16_t word = 0;
  if (!ReadConfigFromChip(*this, "Configuration Word Blanc Check...", word)) return false;
  // The band-gap bits are the chip's calibration, not part of what a blank word means.
  if (HasBandgapBits()) return (word & 0x0FFF) == 0x01FF;
  return word == (CurDev.Core == 0 ? 0x0FFF : 0x3FFF);
}

bool TMainForm::PicVerifyConfig() {
  uint16_t word = 0;
  if (!ReadConfigFromChip(*this, "Verify Configuration Word...", word)) return false;
  const std::string& field = ConfigMaskEdit->Text();
  if (!HasBandgapBits()) return IntToHex(word, 4) == field;
  // A write keeps the chip's own band-gap bits 13-12, whatever the field says,
  // so they are not the written word's to compare.
  int32_t expected = 0;
  if (field.size() != 4 || !TryStrToInt("$" + field, expected)) return false;
  return ((word ^ static_cast<uint16_t>(expected)) & ~0x3000u & 0xFFFFu) == 0;
}

bool TMainForm::PicWriteIDCode() {
  ChipOperation op;
  PoweredTarget power(*this, false);
  if (!power.On()) return false;
  ShowStatus(*this, "Writing ID Code...");
  const auto id = static_cast<uint16_t>(StrToInt("$" + IDCodeMaskEdit->Text()));
  return PicOps::WriteIDCode(id);
}

bool TMainForm::PicWriteConfig(int Mode) {
  ChipOperation op;
  PoweredTarget power(*this, false);
  if (!power.On()) return false;
  ControlsToConfig(0);
  if (HasBandgapBits()) {
    const auto field = static_cast<uint16_t>(StrToInt("$" + ConfigMaskEdit->Text()));
    ConfigWord = static_cast<uint16_t>(ConfigWord | (field & 0x3000));
  }
  ConfigMaskEdit->SetText(IntToHex(ConfigWord, 4));
  // Protect all: the chip gets the protect-all word, while ConfigWord and the
  // field keep the word of the controls, on every way out.
  struct Restore {
    bool active = false;
    uint16_t word = 0;
    ~Restore() {
      if (active) ConfigWord = word;
    }
  } restore;
  if (Mode == 2) {
    restore.word = ConfigWord;
    restore.active = true;
    ControlsToConfig(2);
  }
  ShowStatus(*this, "Writing Configuration Word...");
  return PicOps::WriteConfigWord(ConfigWord, true);
}

bool TMainForm::PicReadOscal(uint16_t& Oscal) {
  ChipOperation op;
  PoweredTarget power(*this, true);
  if (!power.On()) return false;
  if (Family4() && !PicOps::IncAddress()) return false;
  return PicOps::ReadOscalWord(Oscal);
}

bool TMainForm::PicWriteOscal(uint16_t Oscal) {
  ChipOperation op;
  PoweredTarget power(*this, true);
  if (!power.On()) return false;
  if (Family4() && !PicOps::IncAddress()) return false;
  return PicOps::WriteOscalWord(Oscal);
}

bool TMainForm::ReadPicConfig(uint16_t& Config) { return ReadConfigFromChip(*this, nullptr, Config); }

bool TMainForm::WritePicConfig(uint16_t Config, bool KeepBandgap) {
  ChipOperation op;
  PoweredTarget power(*this, true);
  if (!power.On()) return false;
  return PicOps::WriteConfigWord(Config, KeepBandgap);
}

}  // namespace toviku
