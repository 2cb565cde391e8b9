// toviku: the batch: Start with its step and target order, the address
// check and alignment, the rules that tie the step and target boxes
// together, and the two "Max" buttons.
#include <cstdint>
#include <string>

#include "main/toviku.h"
#include "platform/Dialogs.h"
#include "platform/services/Conversions.h"
#include "platform/services/TimeOfDay.h"

namespace toviku {

using namespace platform;

// When the batch started and when its last step ended [ms of the real clock]:
// their difference is its true duration, also across midnight.
int64_t BatchStartTime = 0;
int64_t BatchEndTime = 0;

namespace {

// These two parts take program memory in whole 8-word rows only.
bool WritesWholeRows(const PicDevices::DevSpecs& dev) {
  return dev.Name == "16f873a/874a" || dev.Name == "16f876a/877a";
}

// One memory area as a step visits it.
struct TargetStep {
  TCheckBox* TMainForm::*box;
  bool (*run)(TMainForm&);
  const char* success;  // nullptr: the step shows none
  const char* failure;
  bool skipWhenProtecting;  // the Protect step writes the configuration word itself
};

bool Silent(const TMainForm& f) { return f.SilentCbx->Checked(); }

// Runs one step over its targets in the fixed order: program memory, data
// memory, ID code, configuration word. False when the batch has ended (a
// failure after its message, or an abort), the controls then released.
template <std::size_t N>
bool RunStep(TMainForm& f, const TargetStep (&targets)[N]) {
  for (const TargetStep& t : targets) {
    if (!(f.*t.box)->Checked()) continue;
    if (t.skipWhenProtecting && f.ToDoProtectCbx->Checked()) continue;
    if (!t.run(f)) {
      MessageDlg(t.failure, TMsgDlgType::mtWarning, mbOK);
      f.UnHideAll();
      return false;
    }
    // An aborted loop reports success: no success message for it.
    if (f.Aborted(AbortRequested)) return false;
    if (t.success && !Silent(f)) MessageDlg(t.success, TMsgDlgType::mtInformation, mbOK);
  }
  return true;
}

const TargetStep kRead[] = {
    {&TMainForm::PrgMemTargetCbx, [](TMainForm& f) { return f.PicReadProgMem(); }, nullptr,
     "Error... Reading Program Memory.", false},
    {&TMainForm::DataMemTargetCbx, [](TMainForm& f) { return f.PicReadDataMem(); }, nullptr,
     "Error... Reading Data Memory.", false},
    {&TMainForm::IDCodeTargetCbx, [](TMainForm& f) { return f.PicReadIDCode(); }, nullptr, "Error... Reading ID Code.",
     false},
    {&TMainForm::ConfigTargetCbx, [](TMainForm& f) { return f.PicReadConfig(); }, nullptr,
     "Error!... Reading Configuration Word...", false},
};

const TargetStep kBlanc[] = {
    {&TMainForm::PrgMemTargetCbx, [](TMainForm& f) { return f.PicBlancProgMem(); }, "Program Memory Blanc Check... OK!",
     "Error...Blanc Checking Program Memory.", false},
    {&TMainForm::DataMemTargetCbx, [](TMainForm& f) { return f.PicBlancDataMem(); }, "Data Memory Blanc Check... OK!",
     "Error... Blanc Checking Data Memory.", false},
    {&TMainForm::IDCodeTargetCbx, [](TMainForm& f) { return f.PicBlancIDCode(); }, "ID Code Blanc Check... OK!",
     "Error... Blanc Checking ID Code.", false},
    {&TMainForm::ConfigTargetCbx, [](TMainForm& f) { return f.PicBlancConfig(); },
     "Configuration Word Blanc Check... OK!", "Error... Blanc Checking Configuration Word.", false},
};

const TargetStep kWrite[] = {
    {&TMainForm::PrgMemTargetCbx, [](TMainForm& f) { return f.PicWriteProgMem(); }, "Program Memory Write... OK!",
     "Error... Writing Program Memory.", false},
    {&TMainForm::DataMemTargetCbx, [](TMainForm& f) { return f.PicWriteDataMem(); }, "Data Memory Write... OK!",
     "Error... Writing Data Memory.", false},
    {&TMainForm::IDCodeTargetCbx, [](TMainForm& f) { return f.PicWriteIDCode(); }, "ID Code Write... OK!",
     "Error... Writing ID Code.", false},
    {&TMainForm::ConfigTargetCbx, [](TMainForm& f) { return f.PicWriteConfig(0); }, "Configuration Word Write... OK!",
     "Error... Writing Configuration Word.", true},
};

const TargetStep kVerify[] = {
    {&TMainForm::PrgMemTargetCbx, [](TMainForm& f) { return f.PicVerifyProgMem(); }, "Program Memory Verify... OK!",
     "Error... Verifying Program Memory.", false},
    {&TMainForm::DataMemTargetCbx, [](TMainForm& f) { return f.PicVerifyDataMem(); }, "Data Memory Verify... OK!",
     "Error... Verifying Data Memory.", false},
    {&TMainForm::IDCodeTargetCbx, [](TMainForm& f) { return f.PicVerifyIDCode(); }, "ID Code Verify... OK!",
     "Error... Verifying ID Code.", false},
    {&TMainForm::ConfigTargetCbx, [](TMainForm& f) { return f.PicVerifyConfig(); }, "Configuration Word Verify... OK!",
     "Error... Verifying Configuration Word.", true},
};

// The steps after HideAll; every way out releases the controls once.
void RunBatch(TMainForm& f) {
  f.CheckAddresses();
  if (f.Aborted(AbortRequested)) return;

  if (f.ToDoReadCbx->Checked() && !RunStep(f, kRead)) return;

  if (f.ToDoReloadCbx->Checked()) {
    f.MsgLabel->SetCaption("Reloading from file...");
    if (HexFileName.empty() && !f.OpenDialog1->Execute())
      AbortRequested = true;
    else
      AbortRequested = !f.LoadPicFile(!Silent(f));  // shows its own messages
    if (f.Aborted(AbortRequested)) return;
  }

  if (f.ToDoWriteCbx->Checked() && WritesWholeRows(CurDev)) f.AlignAddresses();
  if (f.Aborted(AbortRequested)) return;

  if (f.ToDoEraseCbx->Checked()) {
    f.MsgLabel->SetCaption("Erasing chip...");
    if (!f.UnProtect(!Silent(f))) {
      MessageDlg("Error! UnProtecting Pic...", TMsgDlgType::mtError, mbOK);
      AbortRequested = true;
    }
    if (f.Aborted(AbortRequested)) return;
  }

  if (f.ToDoBlancCbx->Checked() && !RunStep(f, kBlanc)) return;
  if (f.ToDoWriteCbx->Checked() && !RunStep(f, kWrite)) return;
  if (f.ToDoVerifyCbx->Checked() && !RunStep(f, kVerify)) return;

  if (f.ToDoProtectCbx->Checked()) {
    // "None" would leave the chip open: the step then protects it all.
    const int mode = f.ProtectComboBox->Text() == "None" ? 2 : 0;
    if (!f.PicWriteConfig(mode)) {
      MessageDlg("Error... Writing Configuration Word.", TMsgDlgType::mtWarning, mbOK);
      f.UnHideAll();
      return;
    }
    if (!Silent(f)) MessageDlg("Code Protect Device... OK!", TMsgDlgType::mtInformation, mbOK);
  }

  BatchEndTime = NowMs();
  f.MsgLabel->SetCaption("Ready");
  if (Silent(f)) {
    const TimeOfDay d = SplitDuration(BatchEndTime - BatchStartTime);
    MessageDlg("Batch Done !...  In " + IntToStr(d.Hour) + " H: " + IntToStr(d.Min) + " M: " + IntToStr(d.Sec) +
                   " S: " + IntToStr(d.MSec) + " mS",
               TMsgDlgType::mtInformation, mbOK);
  }
  f.UnHideAll();
}

// The value of a hexadecimal address field; a text that is not a number
// raises the run time's conversion error.
int32_t FieldValue(const TMaskEdit& e) { return StrToInt("$" + e.Text()); }

}  // namespace

void TMainForm::StartBtnClick(TObject*) {
  // Abort enables Start while the aborted loop is still unwinding inside
  // this handler: one batch at a time, so that click does nothing.
  if (OperationRunning()) return;
  if (NoTargetSelected() || NothingToDo()) return;
  ChipOperation operation;
  AbortRequested = false;
  BatchStartTime = NowMs();
  HideAll();
  try {
    RunBatch(*this);
  } catch (...) {
    UnHideAll();
    throw;
  }
}

bool TMainForm::NothingToDo() {
  for (const TCheckBox* step :
       {ToDoReadCbx, ToDoReloadCbx, ToDoEraseCbx, ToDoBlancCbx, ToDoWriteCbx, ToDoVerifyCbx, ToDoProtectCbx})
    if (step->Checked()) return false;
  MessageDlg("Nothing to do!...", TMsgDlgType::mtWarning, mbOK);
  return true;
}

void TMainForm::CheckAddresses() {
  if (PrgMemTargetCbx->Checked() && FieldValue(*ProgStartMaskEdit) > FieldValue(*ProgEndMaskEdit)) {
    ShowMessage("Program Memory Start Address > End Address\rProcess can not start!...");
    AbortRequested = true;
    return;
  }
  if (DataMemTargetCbx->Checked() && FieldValue(*DataStartMaskEdit) > FieldValue(*DataEndMaskEdit)) {
    ShowMessage("Data Memory Start Address > End Address\rProcess can not start!...");
    AbortRequested = true;
  }
}

void TMainForm::AlignAddresses() {
  const auto start = static_cast<uint16_t>(FieldValue(*ProgStartMaskEdit));
  const auto end = static_cast<uint16_t>(FieldValue(*ProgEndMaskEdit));
  const bool target = PrgMemTargetCbx->Checked();
  const bool alignStart = target && (start & 7) != 0;
  const bool alignEnd = target && (end & 7) != 7;
  const std::string alignedStart = IntToHex(start & 0xFFF8, 4);
  const std::string alignedEnd = IntToHex(end | 7, 4);
  std::string msg;
  if (alignStart) msg += "Program memory start address will be aligned to " + alignedStart + "\r";
  if (alignEnd) msg += "Program memory end address will be aligned to " + alignedEnd + "\r";
  if (msg.empty()) return;
  if (MessageDlg(msg, TMsgDlgType::mtConfirmation, mbOKCancel) != mrOk) {
    AbortRequested = true;
    return;
  }
  if (alignStart) ProgStartMaskEdit->SetText(alignedStart);
  if (alignEnd) ProgEndMaskEdit->SetText(alignedEnd);
}

void TMainForm::ProgMemMaxBtnClick(TObject*) {
  ProgStartMaskEdit->SetText("0000");
  // The calibration word in the last address stays out of the range.
  ProgEndMaskEdit->SetText(IntToHex(CurDev.HasOscal ? CurDev.PMLast - 1 : CurDev.PMLast, 4));
}

void TMainForm::DataMemBaxBtnClick(TObject*) {
  DataStartMaskEdit->SetText("00");
  DataEndMaskEdit->SetText(IntToHex(CurDev.DMLast, 2));
}

// Read runs alone: ticking it unticks every other step, and ticking any other
// step unticks Read. Unticking a box never changes another.
void TMainForm::ToDoReadCbxClick(TObject*) {
  if (!ToDoReadCbx->Checked()) return;
  for (TCheckBox* step : {ToDoReloadCbx, ToDoEraseCbx, ToDoBlancCbx, ToDoWriteCbx, ToDoVerifyCbx, ToDoProtectCbx})
    step->SetChecked(false);
}

void TMainForm::ToDoReloadCbxClick(TObject*) {
  if (ToDoReloadCbx->Checked()) ToDoReadCbx->SetChecked(false);
}

void TMainForm::ToDoEraseCbxClick(TObject*) {
  if (ToDoEraseCbx->Checked()) ToDoReadCbx->SetChecked(false);
}

void TMainForm::ToDoBlancCbxClick(TObject*) {
  if (ToDoBlancCbx->Checked()) ToDoReadCbx->SetChecked(false);
}

void TMainForm::ToDoWriteCbxClick(TObject*) {
  if (!ToDoWriteCbx->Checked()) return;
  ToDoReadCbx->SetChecked(false);
  // The whole-row write of these parts reports no failing word: only a
  // verify afterwards shows what reached the chip.
  if (WritesWholeRows(CurDev)) {
    ShowMessage("Verify process enabled automatically!...");
    ToDoVerifyCbx->SetChecked(true);
  }
}

void TMainForm::ToDoVerifyCbxClick(TObject*) {
  if (ToDoVerifyCbx->Checked()) ToDoReadCbx->SetChecked(false);
}

void TMainForm::ToDoProtectCbxClick(TObject*) {
  if (ToDoProtectCbx->Checked()) ToDoReadCbx->SetChecked(false);
}

// Protect writes the configuration word: it needs that target.
void TMainForm::ConfigTargetCbxClick(TObject*) {
  if (ConfigTargetCbx->Checked()) {
    ToDoProtectCbx->SetEnabled(true);
  } else {
    ToDoProtectCbx->SetChecked(false);
    ToDoProtectCbx->SetEnabled(false);
  }
}

}  // namespace toviku
