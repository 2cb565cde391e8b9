// toviku: project files and the calibration file.
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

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

// The catalogue's spelling of a part named without regard to letter case;
// empty when no part carries the name.
std::string CatalogueName(const std::string& name) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  for (const PicDevices::DevSpecs& row : PicDevices::DevTable) {
    const std::string_view n = row.Name;
    if (!n.empty() && n.size() == name.size() &&
        std::equal(n.begin(), n.end(), name.begin(), [&](char a, char b) { return lower(a) == lower(b); }))
      return std::string(n);
  }
  return {};
}

}  // namespace

void TMainForm::MainFormActivate(TObject*) {
  if (Activated) return;
  Activated = true;
  if (!ProjectFileName.empty()) LoadProject();
}

// ---- projects -----------------------------------------------------------------

void TMainForm::ProjectLoadMenuItemClick(TObject*) {
  if (RefusedWhileRunning("load a project")) return;  // the running operation owns the device and the boxes
  SavedDlgFileName = OpenDialog1->FileName();
  OpenDialog1->SetFilterIndex(2);
  OpenDialog1->SetFileName(ProjectFileName);
  if (OpenDialog1->Execute()) {
    const std::string previous = ProjectFileName;
    ProjectFileName = OpenDialog1->FileName();
    const ProjectRead read = LoadProject();
    if (read == ProjectRead::UnknownDevice || read == ProjectRead::TooLarge) {
      // Refused before anything was applied: the project and the HEX file
      // in use stay the ones before.
      ProjectFileName = previous;
      OpenDialog1->SetFileName(SavedDlgFileName);
    }
  } else {
    OpenDialog1->SetFileName(SavedDlgFileName);
  }
}

TMainForm::ProjectRead TMainForm::LoadProject() {
  std::optional<IniFile> opened;
  try {
    opened.emplace(ProjectFileName);
  } catch (const EIniFileTooLarge&) {
    MessageDlg("Failed! The project file " + ProjectFileName + " is larger than " + IniFile::kMaxText +
                   ", far more than a project file holds, so it was not read. Nothing was changed.",
               TMsgDlgType::mtError, mbOK);
    return ProjectRead::TooLarge;
  }
  const IniFile& ini = *opened;
  const std::string named = ini.ReadString("Main", "PicDevice", "");
  if (named.empty()) {
    ShowMessage("Failed! Not a valid project file");
    return ProjectRead::NoDevice;
  }
  // Another part's boxes and areas would send a batch to the wrong chip.
  const std::string device = CatalogueName(named);
  if (device.empty()) {
    MessageDlg("Failed! The project file " + ProjectFileName + " names the device \"" + named +
                   "\", which is not in the device list. Nothing was changed.",
               TMsgDlgType::mtError, mbOK);
    return ProjectRead::UnknownDevice;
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
  // By now the project is applied, whatever becomes of its HEX file.
  static const std::string kApplied =
      "The project was applied (device, address ranges, options, targets and steps), but its HEX file was not "
      "loaded: the memory images, the configuration word and the ID code still hold what they held.";
  try {
    LoadPicFile(true, kApplied);
  } catch (const EInOutError& e) {
    // The file could not be opened or read: nothing of it was taken.
    throw EInOutError(e.ErrorCode(), e.Message() + "\n" + kApplied);
  }
  return ProjectRead::Loaded;
}

void TMainForm::SaveProjectAsMenuItemClick(TObject*) {
  SavedDlgFileName = SaveDialog1->FileName();
  KeepFileName keep(*SaveDialog1, SavedDlgFileName);
  SaveDialog1->SetFileName(OpenDialog1->FileName() + "prj");
  if (!SaveDialog1->Execute()) return;
  const std::string path = SaveDialog1->FileName();

  // Keys of an existing project that are not rewritten stay in it; the
  // whole text is written once, so a failing save leaves the old file whole,
  // unless an in-place write and its put-back both fail, which its message says.
  try {
    IniFile ini = IniFile::Detached(path);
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
    SaveFileWhole(path, ini.Text());
  } catch (const EInOutError& e) {
    // The system's text names only the file (one that could not be read,
    // say): it does not tell whether the project was saved.
    throw EInOutError(e.ErrorCode(), "The project was not saved: " + e.Message());
  }
  // Only a project that was saved becomes the current one: the settings
  // would otherwise name, at the next start, a file that holds no project.
  ProjectFileName = path;
}

// ---- the calibration file -------------------------------------------------------

void TMainForm::SaveOscalMenuItemClick(TObject*) {
  SavedDlgFileName = SaveDialog1->FileName();
  KeepFileName keep(*SaveDialog1, SavedDlgFileName);
  if (!SaveDialog1->Execute()) return;
  SaveFileWhole(SaveDialog1->FileName(),
                HexRecords::BuildProgMemHexRecord(CurDev.PMLast, 1) + "\n" + HexRecords::HexEofRecord + "\n");
}

void TMainForm::LoadOscalMenuItemClick(TObject*) {
  if (RefusedWhileRunning("load a calibration file")) return;  // the running operation owns the images
  KeepFileName keep(*OpenDialog1, OpenDialog1->FileName());
  if (!OpenDialog1->Execute()) return;

  // The file is read whole before the word is taken: a bad line anywhere
  // in it leaves the image and the field as they were.
  std::string word;
  const bool whole =
      ReadHexFile(OpenDialog1->FileName(), [&](const HexRecords::HexRecordReader& records, std::string&) {
        // A later record at the same address counts.
        if (records.Addr == CurDev.PMLast && records.Count >= 1) word = records.Data.substr(0, 4);
        return true;
      });
  if (!whole) return;
  const bool found = !word.empty();
  if (found) {
    ProgMem::SetWordText(CurDev.PMLast, word);
    OscalMaskEdit->SetText(IntToHex(StrToInt("$" + word) & 0xFF, 2));
  }
  if (found)
    MessageDlg("Oscal Value Loaded...", TMsgDlgType::mtInformation, mbOK);
  else
    MessageDlg("Oscal Record NOT Found!...", TMsgDlgType::mtWarning, mbOK);
}

}  // namespace toviku
