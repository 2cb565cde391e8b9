// toviku: the operation guard: HideAll and UnHideAll around every batch and
// guarded single operation, and the Stop, Continue and Abort buttons that
// steer the running loop through Stopped and AbortRequested.
#include "dialogs/comms.h"
#include "link/ProgrammerLink.h"
#include "main/toviku.h"
#include "platform/Dialogs.h"

namespace toviku {

using namespace platform;

namespace {

// The groups that lock and unlock as one, besides the two whose state
// depends on the device (DataMemBox and OscalBox are saved and restored).
template <class F>
void ForEachLockedGroup(TMainForm& f, F each) {
  for (TControl* c :
       {static_cast<TControl*>(f.DeviceBox), static_cast<TControl*>(f.OscBox), static_cast<TControl*>(f.ConfigOptBox),
        static_cast<TControl*>(f.ProtectionBox), static_cast<TControl*>(f.ProgMemBox),
        static_cast<TControl*>(f.ConfigBox), static_cast<TControl*>(f.IDBox), static_cast<TControl*>(f.TargetsBox),
        static_cast<TControl*>(f.ToDoBox)})
    each(*c);
}

void SetButtons(TMainForm& f, bool start, bool stop, bool cont, bool abort) {
  f.StartBtn->SetEnabled(start);
  f.StopBtn->SetEnabled(stop);
  f.ContinueBtn->SetEnabled(cont);
  f.AbortBtn->SetEnabled(abort);
}

}  // namespace

void TMainForm::HideAll() {
  SavedDataMemBoxEnabled = DataMemBox->Enabled();
  DataMemBox->SetEnabled(false);
  SavedOscalBoxEnabled = OscalBox->Enabled();
  OscalBox->SetEnabled(false);
  ForEachLockedGroup(*this, [](TControl& c) { c.SetEnabled(false); });
  ActionMenuItem->SetEnabled(false);
  SystemMenuItem->SetEnabled(false);
  SetButtons(*this, false, true, false, false);
  ProgressBar->SetBarShowText(true);
}

void TMainForm::UnHideAll() {
  // Whatever the operation did to the line, the next one starts on a fresh
  // descriptor. A failed re-open shows in the next chip operation; the
  // user's PortReady stays as it was.
  ProgrammerLink::PortOpen(ProgrammerLink::PortName);
  DataMemBox->SetEnabled(SavedDataMemBoxEnabled);
  OscalBox->SetEnabled(SavedOscalBoxEnabled);
  ForEachLockedGroup(*this, [](TControl& c) { c.SetEnabled(true); });
  ActionMenuItem->SetEnabled(true);
  SystemMenuItem->SetEnabled(true);
  SetButtons(*this, true, false, false, false);
  MsgLabel->SetCaption("Ready...");
  ProgressBar->SetMax(1000);
  ProgressBar->SetPosition(ProgressBar->Min());
  ProgressBar->SetBarShowText(false);
}

bool TMainForm::Aborted(bool Flag) {
  if (Flag) UnHideAll();
  return Flag;
}

bool TMainForm::RefusedWhileRunning(const std::string& Action) {
  if (!OperationRunning()) return false;
  MessageDlg("An operation is running. Let it end, or Stop and Abort it, before you " + Action + ".",
             TMsgDlgType::mtWarning, mbOK);
  return true;
}

void TMainForm::StopBtnClick(TObject*) {
  Stopped = true;
  SetButtons(*this, false, false, true, true);
}

void TMainForm::ContinueBtnClick(TObject*) {
  Stopped = false;
  SetButtons(*this, false, true, false, false);
}

void TMainForm::AbortBtnClick(TObject*) {
  // Stopped stays: the loop ends at its next turn without doing more work.
  AbortRequested = true;
  SetButtons(*this, true, false, false, false);
}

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
