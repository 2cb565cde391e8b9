// toviku: start-up, exit and the settings file.
#include <memory>
#include <optional>
#include <string>

#include <sys/stat.h>

#include "dialogs/comms.h"
#include "images/DataMem.h"
#include "images/ProgMem.h"
#include "link/ProgrammerLink.h"
#include "main/toviku.h"
#include "platform/Dialogs.h"
#include "platform/services/Conversions.h"
#include "platform/services/Exceptions.h"
#include "platform/services/IniFile.h"

namespace toviku {

using namespace platform;

std::string DefaultPortName = "/dev/ttyS0";

namespace {

// False when the settings file could not be opened or created at start-up:
// the run goes on with the defaults and the exit writes nothing.
bool SettingsUsable = false;

// Reads through an open settings file, or gives every default without one.
class Settings {
 public:
  explicit Settings(IniFile* ini) : ini_(ini) {}
  std::string String(const char* section, const char* key, const std::string& def) const {
    return ini_ ? ini_->ReadString(section, key, def) : def;
  }
  int Integer(const char* section, const char* key, int def) const {
    return ini_ ? ini_->ReadInteger(section, key, def) : def;
  }
  bool Bool(const char* section, const char* key, bool def) const {
    return ini_ ? ini_->ReadBool(section, key, def) : def;
  }

 private:
  IniFile* ini_;
};

// The system's reason in an input/output error's text: what follows `"<path>": `.
std::string Reason(const EInOutError& e, const std::string& path) {
  const std::string text = e.Message();
  const std::string lead = "\"" + path + "\": ";
  const std::size_t at = text.find(lead);
  return at == std::string::npos ? text : text.substr(at + lead.size());
}

}  // namespace

void TMainForm::MainFormCreate(TObject*) {
  ConfFileName = SettingsRoot + ProgrammerLink::GetLoginName() + "/.tovik.conf";
  std::unique_ptr<IniFile> ini;
  try {
    ini = std::make_unique<IniFile>(ConfFileName);
    SettingsUsable = true;
  } catch (const EIniFileTooLarge&) {
    // Not a settings file the program wrote; whatever it is, it stays whole.
    SettingsUsable = false;
    MessageDlg("The settings file " + ConfFileName + " is larger than " + IniFile::kMaxText +
                   ", far more than a settings file holds, so it was not read. The defaults are used, and settings "
                   "will not be saved over it.",
               TMsgDlgType::mtWarning, mbOK);
  } catch (const EInOutError& e) {
    // A missing or read-only home, or a file the user may not read, must not keep
    // the programmer from starting; an existing file is left as it is.
    SettingsUsable = false;
    struct stat st {};
    if (::stat(ConfFileName.c_str(), &st) == 0)
      MessageDlg("The settings file " + ConfFileName + " cannot be read: " + Reason(e, ConfFileName) +
                     ". Settings will not be saved.",
                 TMsgDlgType::mtWarning, mbOK);
    else
      MessageDlg("The settings file " + ConfFileName + " cannot be created. Settings will not be saved.",
                 TMsgDlgType::mtWarning, mbOK);
  }
  const Settings conf(ini.get());

  ProgrammerLink::PortName = ProgrammerLink::PortPath(conf.String("Main", "ComPort", DefaultPortName));
  comms::CommsFormTop = conf.Integer("Place", "ATop", 0);
  comms::CommsFormLeft = conf.Integer("Place", "ALeft", 0);
  DataMem::DataMemFormTop = conf.Integer("Place", "DTop", 0);
  DataMem::DataMemFormLeft = conf.Integer("Place", "DLeft", 0);
  ProgMem::ProgMemFormTop = conf.Integer("Place", "PMTop", 0);
  ProgMem::ProgMemFormLeft = conf.Integer("Place", "PMLeft", 0);
  MainTop = conf.Integer("Place", "ProgTop", 0);
  MainLeft = conf.Integer("Place", "ProgLeft", 0);
  SilentCbx->SetChecked(conf.Bool("Options", "Silent", false));
  PMFromFileCbx->SetChecked(conf.Bool("Options", "PMFromFile", true));
  DMFromFileCbx->SetChecked(conf.Bool("Options", "DMFromFile", true));
  SystemCommPadMenuItem->SetEnabled(conf.Bool("Brinkelmoor", "ShowComPad", false));
  SystemCommPadMenuItem->SetVisible(conf.Bool("Brinkelmoor", "ShowComPad", false));
  DeviceComboBox->SetText(conf.String("Main", "PicDevice", "16f628"));
  OpenDialog1->SetFileName(conf.String("Files", "Open", ""));
  ProjectFileName = conf.String("Files", "Project", "");
  ini.reset();  // nothing is written at start-up

  ProgrammerLink::PortReady = true;
  if (!ProgrammerLink::PortOpen(ProgrammerLink::PortName)) {
    ProgrammerLink::PortReady = false;
    ShowMessage(ProgrammerLink::PortName + " Not initialised");
  }

  DeviceComboBox->Items.Clear();
  for (const PicDevices::DevSpecs& row : PicDevices::DevTable)
    if (!row.Name.empty()) DeviceComboBox->Items.Add(std::string(row.Name));
  SetDeviceValues(DeviceComboBox->Text(), false);

  ConfigWord = CurDev.Core == 0 ? 0x0FFF : 0x3FFF;
  ConfigToControls();
  ConfigMaskEdit->SetText(IntToHex(ConfigWord, 4));

  ProgMemViewShown = false;
  DataMemViewShown = false;
  Activated = false;
}

void TMainForm::MainFormShow(TObject*) {
  SetTop(MainTop);
  SetLeft(MainLeft);
}

void TMainForm::MainFormCloseQuery(TObject*, bool& CanClose) {
  // The running loop processes events and still needs the port and these
  // windows; closing under it would pull the descriptor from the exchange.
  if (RefusedWhileRunning("exit")) {
    CanClose = false;
    return;
  }
  if (MessageDlg("You really want to exit?", TMsgDlgType::mtInformation, mbYesNo) == mrNo) CanClose = false;
}

void TMainForm::MainFormClose(TObject*, TCloseAction&) {
  if (SettingsUsable) {
    try {
      IniFile ini(ConfFileName);
      ini.WriteString("Main", "PicDevice", DeviceComboBox->Text());
      ini.WriteInteger("Place", "ProgTop", Top());
      ini.WriteInteger("Place", "ProgLeft", Left());
      if (DataMemViewShown) {
        ini.WriteInteger("Place", "DTop", DataMem::DataMemForm->Top());
        ini.WriteInteger("Place", "DLeft", DataMem::DataMemForm->Left());
      }
      if (ProgMemViewShown) {
        ini.WriteInteger("Place", "PMTop", ProgMem::ProgMemForm->Top());
        ini.WriteInteger("Place", "PMLeft", ProgMem::ProgMemForm->Left());
      }
      ini.WriteInteger("Place", "ATop", comms::CommsForm->Top());
      ini.WriteInteger("Place", "ALeft", comms::CommsForm->Left());
      ini.WriteBool("Options", "Silent", SilentCbx->Checked());
      ini.WriteBool("Options", "PMFromFile", PMFromFileCbx->Checked());
      ini.WriteBool("Options", "DMFromFile", DMFromFileCbx->Checked());
      if (!OpenDialog1->FileName().empty()) ini.WriteString("Files", "Open", OpenDialog1->FileName());
      ini.WriteString("Files", "Project", ProjectFileName);
      ini.UpdateFile();
    } catch (const EIniFileTooLarge&) {
      // It grew past the bound during the run: it is not written over.
      MessageDlg("The settings file " + ConfFileName + " is larger than " + IniFile::kMaxText +
                     ", far more than a settings file holds. Settings are not saved over it.",
                 TMsgDlgType::mtWarning, mbOK);
    } catch (const EInOutError&) {
      // The home went away during the run: say so, and still end cleanly.
      MessageDlg("The settings file " + ConfFileName + " cannot be written. Settings are not saved.",
                 TMsgDlgType::mtWarning, mbOK);
    }
  }
  if (ProgrammerLink::PortHandle > 0) ProgrammerLink::PortClose();
}

void TMainForm::FileQuitMenuItemClick(TObject*) { Close(); }

}  // namespace toviku
