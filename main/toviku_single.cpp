// toviku: single chip operations: the R and W buttons of the configuration
// word, the ID code and the calibration value, "Write Config (Test)" and
// "Protect All".
//
// One chip operation at a time: while another runs (a batch, an erase, or a
// single read still pumping events), a click on any of these does nothing.
#include <cstdint>
#include <string>

#include "images/ProgMem.h"
#include "main/toviku.h"
#include "platform/Dialogs.h"
#include "platform/services/Conversions.h"

namespace toviku {

using namespace platform;

namespace {

// Runs a guarded operation between HideAll and UnHideAll; the release comes
// first also when an error escapes, so the controls are never left locked.
template <class Body>
void Guarded(TMainForm& f, Body body) {
  ChipOperation operation;
  f.HideAll();
  try {
    body();
  } catch (...) {
    f.UnHideAll();
    throw;
  }
  f.UnHideAll();
}

// The calibration value as the chip keeps it: the literal of the instruction
// at the last program address (MOVLW on the 12-bit parts, RETLW on the
// 14-bit ones). False for a part without a calibration word.
bool OscalInstruction(std::string_view part, uint16_t value, uint16_t& word) {
  if (part == "12c508/518" || part == "12c509/519") {
    word = value | 0x0C00;
    return true;
  }
  if (part == "12ce674" || part == "12ce673" || part == "16f630/676" || part == "12f629/675") {
    word = value | 0x3400;
    return true;
  }
  return false;
}

}  // namespace

void TMainForm::ReadConfigBtnClick(TObject*) {
  if (OperationRunning()) return;
  ChipOperation operation;
  if (!PicReadConfig()) ShowMessage("Error!... Reading Configuration Word...");
  MsgLabel->SetCaption("Ready");
}

void TMainForm::WriteConfigBtnClick(TObject*) {
  if (OperationRunning()) return;
  Guarded(*this, [this] {
    if (MessageDlg("Write Configuration Word?...", TMsgDlgType::mtWarning, mbYesNo) == mrYes && !PicWriteConfig(0))
      ShowMessage("Error!... Writing Configuration Word...");
    MsgLabel->SetCaption("Ready");
  });
}

void TMainForm::ReadIDCodeBtnClick(TObject*) {
  if (OperationRunning()) return;
  ChipOperation operation;
  if (!PicReadIDCode()) ShowMessage("Error!... Reading IDCode...");
  MsgLabel->SetCaption("Ready");
}

void TMainForm::WriteIDCodeBtnClick(TObject*) {
  if (OperationRunning()) return;
  Guarded(*this, [this] {
    if (MessageDlg("Write ID Code?...", TMsgDlgType::mtConfirmation, mbYesNo) == mrYes && !PicWriteIDCode())
      ShowMessage("Error!... Writing ID Code...");
    MsgLabel->SetCaption("Ready");
  });
}

void TMainForm::OsCalReadBtnClick(TObject*) {
  if (OperationRunning()) return;
  ChipOperation operation;
  uint16_t word = 0;
  if (!PicReadOscal(word)) {
    ShowMessage("Error!... Reading Oscillator Calibration Data.");
    return;
  }
  OscalMaskEdit->SetText(IntToHex(word & 0xFF, 2));
  // The image keeps the whole instruction, so a later write of the image
  // puts the calibration back as it was.
  ProgMem::SetWordText(CurDev.PMLast, IntToHex(word, 4));
}

void TMainForm::WriteOscalBtnClick(TObject*) {
  if (OperationRunning()) return;
  Guarded(*this, [this] {
    if (MessageDlg("Write Oscillator Calibration Value?...", TMsgDlgType::mtConfirmation, mbYesNo) != mrYes) return;
    const auto value = static_cast<uint16_t>(StrToInt("$" + OscalMaskEdit->Text()));
    uint16_t word = 0;
    if (!OscalInstruction(CurDev.Name, value, word) || !PicWriteOscal(word))
      ShowMessage("Error!... Writing Oscillator Calibration Value...");
  });
}

void TMainForm::WriteConfigTestMenuItemClick(TObject*) {
  if (OperationRunning()) return;
  Guarded(*this, [this] {
    if (MessageDlg("Write Configuration Word?...\r"
                   "CAUTION!... This function does NOT use controls !...\r"
                   "What is seen in the Configuration Word Edit Box will be written exactly.\r"
                   "Continue?...",
                   TMsgDlgType::mtWarning, mbYesNo) != mrYes)
      return;
    // The field's word as typed, band-gap bits included; the controls are
    // not consulted.
    const auto word = static_cast<uint16_t>(StrToInt("$" + ConfigMaskEdit->Text()));
    if (!WritePicConfig(word, false)) ShowMessage("Error!... Writing Configuration Word...");
  });
}

void TMainForm::ActionProtectMenuItemClick(TObject*) {
  if (OperationRunning()) return;
  Guarded(*this, [this] {
    if (MessageDlg("This Process will Protect ALL Device!... Proceed?", TMsgDlgType::mtWarning, mbOKCancel) != mrOk)
      return;
    // The chip's own options stay as they are: only the protection changes.
    if (!PicReadConfig()) {
      MessageDlg("Error! Reading Configuration Word...\rDevice NOT Protected", TMsgDlgType::mtError, mbOK);
      return;
    }
    if (PicWriteConfig(2))
      MessageDlg("Success!... Device All Code Protection Activated", TMsgDlgType::mtInformation, mbOK);
    else
      MessageDlg("Error! Writing Configuration Word...\rDevice NOT Protected", TMsgDlgType::mtError, mbOK);
  });
  MsgLabel->SetCaption("Ready");
}

}  // namespace toviku
