// toviku: chip operations on memory areas.
#include <string>

#include "device/PicOps.h"
#include "images/DataMem.h"
#include "images/ProgMem.h"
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

// Not built yet.
bool TMainForm::PicReadProgMem() { return false; }
bool TMainForm::PicReadDataMem() { return false; }
bool TMainForm::PicBlancProgMem() { return false; }
bool TMainForm::PicBlancDataMem() { return false; }
bool TMainForm::PicReadIDCode() { return false; }
bool TMainForm::PicReadConfig() { return false; }
bool TMainForm::PicBlancIDCode() { return false; }
bool TMainForm::PicBlancConfig() { return false; }
bool TMainForm::PicVerifyIDCode() { return false; }
bool TMainForm::PicVerifyConfig() { return false; }
bool TMainForm::PicWriteIDCode() { return false; }
bool TMainForm::PicWriteConfig(int) { return false; }
bool TMainForm::PicReadOscal(uint16_t&) { return false; }
bool TMainForm::PicWriteOscal(uint16_t) { return false; }
bool TMainForm::ReadPicConfig(uint16_t&) { return false; }
bool TMainForm::WritePicConfig(uint16_t, bool) { return false; }

}  // namespace toviku
