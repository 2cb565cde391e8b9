// toviku: project files and the calibration file.
#include <sys/stat.h>

#include <string>

#include "device/HexRecords.h"
#include "images/ProgMem.h"
#include "main/toviku.h"
#include "platform/Dialogs.h"
#include "platform/services/Conversions.h"
#include "platform/services/Exceptions.h"
#include "platform/services/IniFile.h"
#include "platform/services/TextFile.h"

namespace toviku {

using namespace platform;

namespace {

// Puts a dialog's preset name back on every way out of a command.
class KeepFileName {
 public:
  KeepFileName(TFileDialog& dialog, const std::string& name) : dialog_(dialog), name_(name) {}
  ~KeepFileName() { dialog_.SetFileName(name_); }
  KeepFileName(const KeepFileName&) = delete;
  KeepFileName& operator=(const KeepFileName&) = delete;

 private:
  TFileDialog& dialog_;
  std::string name_;
};

}  // namespace

void TMainForm::MainFormActivate(TObject*) {
  if (Activated) return;
  Activated = true;
  if (!ProjectFileName.empty()) LoadProject();
}

// ---- projects -----------------------------------------------------------------

void TMainForm::ProjectLoadMenuItemClick(TObject*) {
  if (OperationRunning()) return;  // the running operation owns the device and the boxes
  SavedDlgFileName = OpenDialog1->FileName();
  OpenDialog1->SetFilterIndex(2);
  OpenDialog1->SetFileName(ProjectFileName);
  if (OpenDialog1->Execute()) {
    ProjectFileName = OpenDialog1->FileName();
    LoadProject();
  } else {
    OpenDialog1->SetFileName(SavedDlgFileName);
  }
}

void TMainForm::LoadProject() {
  IniFile ini(ProjectFileName);
  const std::string device = ini.ReadString("Main", "PicDevice", "");
  if (device.empty()) {
    ShowMessage("Failed! Not a valid project file");
    return;
  }
  DeviceComboBox->SetText(device);
  SetDeviceValues(DeviceComboBox->Text(), false);

  // Each box that changes runs its click handler, so the rules that tie the
  // steps and targets together act as the project is read.
  SilentCbx->SetChecked(ini.ReadBool("Options", "Silent", false));
  PMFromFileCbx->SetChecked(ini.ReadBool("Options", "PMFromFile", true));
  DMFromFileCbx->SetChecked(ini.ReadBool("Options", "DMFromFile", true));
  // One of the two sockets is always the one in use.
  if (ini.ReadBool("Options", "Zif", true))
    ZifRbtn1->SetChecked(true);
  else
    ICSPRbtn->SetChecked(true);
  TCheckBox* const targets[] = {PrgMemTargetCbx, DataMemTargetCbx, IDCodeTargetCbx, ConfigTargetCbx};
  const char* const targetKeys[] = {"PrgMem", "DataMem", "IDCode", "Config"};
  for (int i = 0; i < 4; ++i) targets[i]->SetChecked(ini.ReadBool("Targets", targetKeys[i], false));
  TCheckBox* const steps[] = {ToDoReadCbx,  ToDoReloadCbx, ToDoEraseCbx,  ToDoBlancCbx,
                              ToDoWriteCbx, ToDoVerifyCbx, ToDoProtectCbx};
  const char* const stepKeys[] = {"Read", "Reload", "Erase", "Blanc", "Write", "Verify", "Protect"};
  for (int i = 0; i < 7; ++i) steps[i]->SetChecked(ini.ReadBool("ToDo", stepKeys[i], false));
  // A box the part disables (the EEPROM target and the erase step without
  // EEPROM, Protect without the configuration target) must not run: a bulk
  // erase sequence for another kind of part can wipe the calibration word.
  for (TCheckBox* box : targets)
    if (!box->Enabled() && box->Checked()) box->SetChecked(false);
  for (TCheckBox* box : steps)
    if (!box->Enabled() && box->Checked()) box->SetChecked(false);

  OpenDialog1->SetFileName(ini.ReadString("Files", "Open", ""));
  LoadPicFile(true);
}

void TMainForm::SaveProjectAsMenuItemClick(TObject*) {
  SavedDlgFileName = SaveDialog1->FileName();
  KeepFileName keep(*SaveDialog1, SavedDlgFileName);
  SaveDialog1->SetFileName(OpenDialog1->FileName() + "prj");
  if (!SaveDialog1->Execute()) return;
  ProjectFileName = SaveDialog1->FileName();

  NewFile file(ProjectFileName);
  // Keys of an existing project that are not rewritten stay in it.
  struct stat st {};
  if (::stat(ProjectFileName.c_str(), &st) == 0) file.Write(IniFile(ProjectFileName).Text());
  try {
    IniFile ini(file.TempPath());
    ini.WriteString("Main", "PicDevice", DeviceComboBox->Text());
    ini.WriteBool("Options", "Silent", SilentCbx->Checked());
    ini.WriteBool("Options", "PMFromFile", PMFromFileCbx->Checked());
    ini.WriteBool("Options", "DMFromFile", DMFromFileCbx->Checked());
    ini.WriteBool("Options", "Zif", ZifRbtn1->Checked());
    ini.WriteBool("Targets", "PrgMem", PrgMemTargetCbx->Checked());
    ini.WriteBool("Targets", "DataMem", DataMemTargetCbx->Checked());
    ini.WriteBool("Targets", "IDCode", IDCodeTargetCbx->Checked());
    ini.WriteBool("Targets", "Config", ConfigTargetCbx->Checked());
    ini.WriteBool("ToDo", "Read", ToDoReadCbx->Checked());
    ini.WriteBool("ToDo", "Reload", ToDoReloadCbx->Checked());
    ini.WriteBool("ToDo", "Erase", ToDoEraseCbx->Checked());
    ini.WriteBool("ToDo", "Blanc", ToDoBlancCbx->Checked());
    ini.WriteBool("ToDo", "Write", ToDoWriteCbx->Checked());
    ini.WriteBool("ToDo", "Verify", ToDoVerifyCbx->Checked());
    ini.WriteBool("ToDo", "Protect", ToDoProtectCbx->Checked());
    ini.WriteString("Files", "Open", OpenDialog1->FileName());
    ini.UpdateFile();
  } catch (const EInOutError& e) {
    // Report the project, not the new file beside it.
    throw EInOutError::FromErrno(e.ErrorCode(), "Cannot write file", ProjectFileName);
  }
  file.Commit();
}

// ---- the calibration file -------------------------------------------------------

void TMainForm::SaveOscalMenuItemClick(TObject*) {
  SavedDlgFileName = SaveDialog1->FileName();
  KeepFileName keep(*SaveDialog1, SavedDlgFileName);
  if (!SaveDialog1->Execute()) return;
  NewFile file(SaveDialog1->FileName());
  file.Write(HexRecords::BuildProgMemHexRecord(CurDev.PMLast, 1) + "\n" + HexRecords::HexEofRecord + "\n");
  file.Commit();
}

void TMainForm::LoadOscalMenuItemClick(TObject*) {
  if (OperationRunning()) return;  // the running operation owns the images
  KeepFileName keep(*OpenDialog1, OpenDialog1->FileName());
  if (!OpenDialog1->Execute()) return;

  bool found = false;
  TextReader file(OpenDialog1->FileName());
  HexRecords::HexRecordReader records;
  std::string line;
  while (file.ReadLine(line)) {
    const auto step = records.Next(line);
    if (step == HexRecords::HexRecordReader::Step::End) break;
    if (step == HexRecords::HexRecordReader::Step::Skip) continue;
    const int a = records.Addr;
    if (a != CurDev.PMLast || records.Count < 1) continue;
    found = true;
    const std::string word = records.Data.substr(0, 4);
    ProgMem::SetWordText(a, word);
    OscalMaskEdit->SetText(IntToHex(StrToInt("$" + word) & 0xFF, 2));
  }
  file.Close();
  if (found)
    MessageDlg("Oscal Value Loaded...", TMsgDlgType::mtInformation, mbOK);
  else
    MessageDlg("Oscal Record NOT Found!...", TMsgDlgType::mtWarning, mbOK);
}

}  // namespace toviku
