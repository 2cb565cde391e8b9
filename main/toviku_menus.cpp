// toviku: the port entries of the System menu.
#include "dialogs/comselectu.h"
#include "link/ProgrammerLink.h"
#include "main/toviku.h"
#include "platform/Dialogs.h"
#include "platform/services/Exceptions.h"
#include "platform/services/IniFile.h"

namespace toviku {

using namespace platform;

using ProgrammerLink::PortName;
using ProgrammerLink::PortReady;

// The port entries never act under a running chip operation (a single read
// leaves the System menu usable): re-opening or closing the descriptor would
// cut the operation's exchange.
void TMainForm::SystemSelectPortMenuItemClick(TObject*) {
  if (OperationRunning()) return;
  comselectu::ComSelectDlg->ComNameEdit->SetText(PortName);
  comselectu::ComSelectDlg->ShowModal();
  if (comselectu::ComSelectDlg->ModalResult() != mrOk) return;
  // From here on the new path is in use, whether it opens or not; it is what
  // is opened, named and saved, and what the dialog shows next time.
  PortName = ProgrammerLink::PortPath(comselectu::ComSelectDlg->ComNameEdit->Text());
  if (ProgrammerLink::PortOpen(PortName)) {
    PortReady = true;
    if (MessageDlg("Communication Port " + PortName + " initialised..." + " Save Settings ?... ",
                   TMsgDlgType::mtConfirmation, mbYesNo) == mrYes) {
      // Each write rewrites the file: once the key is written, the port is saved.
      bool saved = false;
      try {
        IniFile ini(ConfFileName);
        ini.WriteString("Main", "ComPort", PortName);
        saved = true;
        ini.UpdateFile();
      } catch (const EInOutError& e) {
        if (saved) throw;
        // The system's text names only the file (one that could not be read,
        // say): it does not tell whether the port was saved.
        throw EInOutError(e.ErrorCode(), "The port was not saved: " + e.Message());
      }
    }
  } else {
    PortReady = false;
    ShowMessage("Communication Port " + PortName + " NOT initialised...");
  }
}

void TMainForm::SystemInitPortMenuItemClick(TObject*) {
  if (OperationRunning()) return;
  if (ProgrammerLink::PortOpen(PortName)) {
    PortReady = true;
    ShowMessage("Communication Port " + PortName + " initialised...");
  } else {
    PortReady = false;
    ShowMessage("Communication Port " + PortName + " NOT initialised...");
  }
}

void TMainForm::SystemReleasePortMenuItemClick(TObject*) {
  if (OperationRunning()) return;
  if (!ProgrammerLink::PortClose()) return;  // no port was open: nothing to report
  PortReady = false;
  ShowMessage("Communication Port " + PortName + " Released");
}

}  // namespace toviku
