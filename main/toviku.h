// toviku: the main window TMainForm and the state of its unit.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "device/HexRecords.h"
#include "device/PicDevices.h"
#include "platform/Forms.h"

namespace toviku {

class TMainForm : public platform::TForm {
 public:
  static constexpr const char* kClassName = "TMainForm";

  platform::TGroupBox* DeviceBox = nullptr;
  platform::TComboBox* DeviceComboBox = nullptr;
  platform::TRadioButton* ZifRbtn1 = nullptr;
  platform::TRadioButton* ICSPRbtn = nullptr;
  platform::TGroupBox* ProtectionBox = nullptr;
  platform::TComboBox* ProtectComboBox = nullptr;
  platform::TGroupBox* ConfigOptBox = nullptr;
  platform::TCheckBox* WatchdogCbx = nullptr;
  platform::TCheckBox* PowerupTimerCbx = nullptr;
  platform::TCheckBox* LvpCbx = nullptr;
  platform::TCheckBox* BrownoutCbx = nullptr;
  platform::TCheckBox* MclrCbx = nullptr;
  platform::TCheckBox* DebugCbx = nullptr;
  platform::TCheckBox* DataCodeProtectCbx = nullptr;
  platform::TCheckBox* ProgMemWriteCbx = nullptr;
  platform::TUpDown* PMProtectUpDown = nullptr;
  platform::TCheckBox* ParityErrCbx = nullptr;
  platform::TGroupBox* OscillatorGroupBox = nullptr;
  platform::TComboBox* OscBox = nullptr;
  platform::TGroupBox* ProgMemBox = nullptr;
  platform::TLabel* Label3 = nullptr;
  platform::TLabel* Label4 = nullptr;
  platform::TMaskEdit* ProgStartMaskEdit = nullptr;
  platform::TMaskEdit* ProgEndMaskEdit = nullptr;
  platform::TCheckBox* PMFromFileCbx = nullptr;
  platform::TButton* ProgMemMaxBtn = nullptr;
  platform::TGroupBox* DataMemBox = nullptr;
  platform::TLabel* Label5 = nullptr;
  platform::TLabel* Label6 = nullptr;
  platform::TMaskEdit* DataStartMaskEdit = nullptr;
  platform::TMaskEdit* DataEndMaskEdit = nullptr;
  platform::TCheckBox* DMFromFileCbx = nullptr;
  platform::TButton* DataMemBaxBtn = nullptr;
  platform::TGroupBox* ConfigBox = nullptr;
  platform::TMaskEdit* ConfigMaskEdit = nullptr;
  platform::TButton* ReadConfigBtn = nullptr;
  platform::TButton* WriteConfigBtn = nullptr;
  platform::TButton* BuildConfigBtn = nullptr;
  platform::TButton* ExpandConfigBtn = nullptr;
  platform::TGroupBox* IDBox = nullptr;
  platform::TMaskEdit* IDCodeMaskEdit = nullptr;
  platform::TButton* ReadIDCodeBtn = nullptr;
  platform::TButton* WriteIDCodeBtn = nullptr;
  platform::TGroupBox* OscalBox = nullptr;
  platform::TMaskEdit* OscalMaskEdit = nullptr;
  platform::TButton* OsCalReadBtn = nullptr;
  platform::TButton* WriteOscalBtn = nullptr;
  platform::TGroupBox* TargetsBox = nullptr;
  platform::TCheckBox* PrgMemTargetCbx = nullptr;
  platform::TCheckBox* DataMemTargetCbx = nullptr;
  platform::TCheckBox* IDCodeTargetCbx = nullptr;
  platform::TCheckBox* ConfigTargetCbx = nullptr;
  platform::TGroupBox* ToDoBox = nullptr;
  platform::TCheckBox* ToDoReadCbx = nullptr;
  platform::TCheckBox* ToDoReloadCbx = nullptr;
  platform::TCheckBox* ToDoEraseCbx = nullptr;
  platform::TCheckBox* ToDoBlancCbx = nullptr;
  platform::TCheckBox* ToDoWriteCbx = nullptr;
  platform::TCheckBox* ToDoVerifyCbx = nullptr;
  platform::TCheckBox* ToDoProtectCbx = nullptr;
  platform::TCheckBox* SilentCbx = nullptr;
  platform::TButton* StartBtn = nullptr;
  platform::TButton* StopBtn = nullptr;
  platform::TButton* ContinueBtn = nullptr;
  platform::TButton* AbortBtn = nullptr;
  platform::TProgressBar* ProgressBar = nullptr;
  platform::TLabel* MsgLabel = nullptr;
  platform::TMainMenu* MainMenu = nullptr;
  platform::TMenuItem* FileMenuItem = nullptr;
  platform::TMenuItem* FileOpenMenuItem = nullptr;
  platform::TMenuItem* ReLoadMenuItem = nullptr;
  platform::TMenuItem* FileSaveMenuItem = nullptr;
  platform::TMenuItem* MenuItem2 = nullptr;
  platform::TMenuItem* LoadOscalMenuItem = nullptr;
  platform::TMenuItem* SaveOscalMenuItem = nullptr;
  platform::TMenuItem* MenuItem1 = nullptr;
  platform::TMenuItem* FileQuitMenuItem = nullptr;
  platform::TMenuItem* ProjectMenuItem = nullptr;
  platform::TMenuItem* ProjectLoadMenuItem = nullptr;
  platform::TMenuItem* SaveProjectAsMenuItem = nullptr;
  platform::TMenuItem* ViewMenuItem = nullptr;
  platform::TMenuItem* ViewProgramMemoryMenuItem = nullptr;
  platform::TMenuItem* ViewDataMemoryMenuItem = nullptr;
  platform::TMenuItem* ActionMenuItem = nullptr;
  platform::TMenuItem* ActionErasePicMenuItem = nullptr;
  platform::TMenuItem* WriteConfigTestMenuItem = nullptr;
  platform::TMenuItem* MenuItem3 = nullptr;
  platform::TMenuItem* ActionProtectMenuItem = nullptr;
  platform::TMenuItem* SystemMenuItem = nullptr;
  platform::TMenuItem* SystemSelectPortMenuItem = nullptr;
  platform::TMenuItem* SystemInitPortMenuItem = nullptr;
  platform::TMenuItem* SystemReleasePortMenuItem = nullptr;
  platform::TMenuItem* MenuItem4 = nullptr;
  platform::TMenuItem* SystemCommPadMenuItem = nullptr;
  platform::TMenuItem* AboutMenuItem = nullptr;
  platform::TOpenDialog* OpenDialog1 = nullptr;
  platform::TSaveDialog* SaveDialog1 = nullptr;
  platform::TTimer* DelayTimer = nullptr;
  platform::TApplicationProperties* ApplicationProperties1 = nullptr;

  // Waits `ms` milliseconds [at least 1] on DelayTimer, handling pending
  // events meanwhile; returns after the timer's first expiry.
  void Delay(int32_t ms);
  // Handles every pending event once and returns at once.
  void Work();
  // One turn of a paused loop (Stopped): sleeps until the next event (a click
  // on Continue or Abort, a timer, any input), handles what is pending and
  // returns. It may return with nothing changed: test the flags again.
  void PausedTurn();

  // ---- device selection and the configuration word --------------------------
  // Copies the profile `Name` into CurDev and adapts the controls to it.
  void SetDeviceValues(const std::string& Name, bool CloseDataWindow);
  // Mode 0: the protection level of ProtectComboBox; 1: "None"; 2: "All".
  void ControlsToConfig(int Mode);
  void ConfigToControls();
  void ShowPMProtect();

  // ---- chip operations on memory areas: true on success ----------------------
  bool PicPowerOn();
  bool PicPowerOff();
  bool PicGoStartAddress(uint16_t& Start, uint16_t& EndExcl);
  bool PicGoDataStartAddress(uint16_t& Start, uint16_t& EndExcl);
  bool PicReadProgMem();
  bool PicReadDataMem();
  bool PicBlancProgMem();
  bool PicBlancDataMem();
  bool PicReadIDCode();
  bool PicReadConfig();
  bool PicBlancIDCode();
  bool PicBlancConfig();
  bool PicVerifyIDCode();
  bool PicVerifyConfig();
  bool PicWriteIDCode();
  bool PicWriteConfig(int Mode);
  bool PicReadOscal(uint16_t& Oscal);
  bool PicWriteOscal(uint16_t Oscal);
  bool ReadPicConfig(uint16_t& Config);
  bool WritePicConfig(uint16_t Config, bool KeepBandgap);

  // ---- streaming write and verify ---------------------------------------------
  bool PicWriteProgMem();
  bool PicWriteDataMem();
  bool PicVerifyProgMem();
  bool PicVerifyDataMem();
  bool WorkLoop(bool Verify, bool Data);
  bool WorkLoop_Pkg8(bool Data);
  // One run of a stream; WorkLoopError works on the same state.
  struct StreamState {
    bool Verify = false;           // verify stream, else write
    bool Data = false;             // data EEPROM, else program memory
    uint16_t NextAddr = 0;         // the next word to send
    uint16_t EndExcl = 0;          // one past the range's last word
    bool AwaitingReceipt = false;  // a block went out; its receipt is not read yet
    bool AwaitingDone = false;     // a block was received; its completion is not read yet
    uint16_t InFlight = 0;         // words sent whose completion is not read yet
    uint8_t Reply = 0;             // the last byte read; the failing position after an error
  };
  // After a completion (Final false) or the final reply (Final true) other
  // than 06h: asks Abort / Retry / Ignore and restarts the stream as chosen.
  // True: the run goes on (S may have changed); false: the run fails.
  bool WorkLoopError(StreamState& S, bool Final);

  // ---- bulk erase ---------------------------------------------------------------
  bool UnProtect(bool Interactive);

  // ---- operation guard ------------------------------------------------------------
  void HideAll();
  void UnHideAll();
  bool Aborted(bool Flag);
  // While a chip operation runs (or stands paused): says so in a warning box
  // that names `Action` ("load a file") and returns true; the caller then
  // does nothing. Otherwise false, and nothing is shown.
  bool RefusedWhileRunning(const std::string& Action);

  // ---- batch ------------------------------------------------------------------------
  bool NothingToDo();
  void CheckAddresses();
  void AlignAddresses();

  // ---- HEX, project and calibration files -----------------------------------------
  bool LoadPicFile(bool ShowResult);
  // The same; a file refused as a whole is reported with `Refused` as the
  // box's last line, where the plain load says nothing was changed.
  bool LoadPicFile(bool ShowResult, const std::string& Refused);
  bool NoTargetSelected();
  // Reads the project named by ProjectFileName. NoDevice, UnknownDevice and
  // TooLarge: the file was refused with a message before anything was
  // changed. Loaded: the project was applied; its HEX file's load reports
  // for itself.
  enum class ProjectRead { Loaded, NoDevice, UnknownDevice, TooLarge };
  ProjectRead LoadProject();
  void MainFormCreate(platform::TObject* Sender);
  void MainFormShow(platform::TObject* Sender);
  void MainFormCloseQuery(platform::TObject* Sender, bool& CanClose);
  void MainFormClose(platform::TObject* Sender, platform::TCloseAction& CloseAction);
  void MainFormActivate(platform::TObject* Sender);
  void FileQuitMenuItemClick(platform::TObject* Sender);
  void ProgStartMaskEditKeyDown(platform::TObject* Sender, uint16_t& Key, platform::TShiftState Shift);
  void ProgStartMaskEditKeyPress(platform::TObject* Sender, char& Key);
  void DeviceComboBoxChange(platform::TObject* Sender);
  void DeviceComboBoxKeyPress(platform::TObject* Sender, char& Key);
  void OscBoxKeyPress(platform::TObject* Sender, char& Key);
  void ProtectComboBoxKeyPress(platform::TObject* Sender, char& Key);
  void ProgMemWriteCbxClick(platform::TObject* Sender);
  void PMProtectUpDownClick(platform::TObject* Sender, platform::TUDBtnType Button);
  void BuildConfigBtnClick(platform::TObject* Sender);
  void ExpandConfigBtnClick(platform::TObject* Sender);
  void ActionErasePicMenuItemClick(platform::TObject* Sender);
  void StartBtnClick(platform::TObject* Sender);
  void ConfigTargetCbxClick(platform::TObject* Sender);
  void ToDoReadCbxClick(platform::TObject* Sender);
  void ToDoReloadCbxClick(platform::TObject* Sender);
  void ToDoEraseCbxClick(platform::TObject* Sender);
  void ToDoBlancCbxClick(platform::TObject* Sender);
  void ToDoWriteCbxClick(platform::TObject* Sender);
  void ToDoVerifyCbxClick(platform::TObject* Sender);
  void ToDoProtectCbxClick(platform::TObject* Sender);
  void ProgMemMaxBtnClick(platform::TObject* Sender);
  void DataMemBaxBtnClick(platform::TObject* Sender);
  void FileOpenMenuItemClick(platform::TObject* Sender);
  void ReLoadMenuItemClick(platform::TObject* Sender);
  void FileSaveMenuItemClick(platform::TObject* Sender);
  void LoadOscalMenuItemClick(platform::TObject* Sender);
  void SaveOscalMenuItemClick(platform::TObject* Sender);
  void ProjectLoadMenuItemClick(platform::TObject* Sender);
  void SaveProjectAsMenuItemClick(platform::TObject* Sender);
  void DelayTimerTimer(platform::TObject* Sender);
  void StopBtnClick(platform::TObject* Sender);
  void ContinueBtnClick(platform::TObject* Sender);
  void AbortBtnClick(platform::TObject* Sender);
  void ReadConfigBtnClick(platform::TObject* Sender);
  void WriteConfigBtnClick(platform::TObject* Sender);
  void ReadIDCodeBtnClick(platform::TObject* Sender);
  void WriteIDCodeBtnClick(platform::TObject* Sender);
  void OsCalReadBtnClick(platform::TObject* Sender);
  void WriteOscalBtnClick(platform::TObject* Sender);
  void WriteConfigTestMenuItemClick(platform::TObject* Sender);
  void ActionProtectMenuItemClick(platform::TObject* Sender);
  void SystemSelectPortMenuItemClick(platform::TObject* Sender);
  void SystemInitPortMenuItemClick(platform::TObject* Sender);
  void SystemReleasePortMenuItemClick(platform::TObject* Sender);
  void SystemCommPadMenuItemClick(platform::TObject* Sender);
  void ViewProgramMemoryMenuItemClick(platform::TObject* Sender);
  void ViewDataMemoryMenuItemClick(platform::TObject* Sender);
  void AboutMenuItemClick(platform::TObject* Sender);

  static void Publish(platform::FormClass<TMainForm>& c);
};

extern TMainForm* MainForm;  // the application's main window

// State of the unit; MainWindowUnitInit puts it back to its start values.
extern PicDevices::DevSpecs CurDev;              // the selected device's profile
extern bool DelayDone;                           // the pending Delay has ended
extern std::string ConfFileName;                 // full path of the settings file
extern std::string SavedDlgFileName;             // a file dialog's name kept aside
extern std::string ProjectFileName;              // the current project, empty for none
extern int MainTop, MainLeft;                    // remembered position [pixels]
extern bool ProgMemViewShown, DataMemViewShown;  // opened from the View menu in this run
extern bool Activated;                           // the first activation has been handled
extern uint16_t ConfigWord;                      // the configuration word
extern const char* const BuildStr;               // the build tag shown by About

// Where the settings file lives: SettingsRoot + login name + "/.tovik.conf".
// The program keeps "/home/"; tests, the window renderer and the benchmarks
// point it at a folder of their own before the windows are created.
extern std::string SettingsRoot;
// The port a settings file without "ComPort" names: "/dev/ttyS0". Tests point
// it at a path of their own, so that no run of theirs opens a real port.
extern std::string DefaultPortName;

// Batch and loop control.
extern bool Stopped;                                       // the user paused the running loop
extern bool AbortRequested;                                // the running loop, and its batch, are to end
extern bool WorkDone;                                      // the running loop has handled its last block
extern bool SavedDataMemBoxEnabled, SavedOscalBoxEnabled;  // as HideAll found them

extern uint16_t IDCode;          // the ID code: low nibbles of the four ID locations
extern std::string HexFileName;  // set by the last HEX load without the warning

// Depth of chip operations under way (batch, guarded or single operation).
// While it is above zero the Comm Pad refuses its commands, a second
// operation is refused and the main window does not close.
extern int OperationDepth;
inline bool OperationRunning() { return OperationDepth > 0; }
// Marks one chip operation for its lifetime, also when an error escapes it.
class ChipOperation {
 public:
  ChipOperation();
  ~ChipOperation();
  ChipOperation(const ChipOperation&) = delete;
  ChipOperation& operator=(const ChipOperation&) = delete;
};

// Reads the HEX file at Path line by line to its end record, handing each
// data record to Take, which may refuse it (false, with what is wrong in its
// second argument). A line that is not a record, one longer than any record,
// a refused record and a file without an end record end the reading with an
// error box that names the file, the line and the fault; the result is then
// false. The box ends with `Refused`. A file that cannot be opened or read
// raises EInOutError.
extern const char* const kHexNotLoaded;  // "The file was not loaded; nothing was changed."
bool ReadHexFile(const std::string& Path,
                 const std::function<bool(const HexRecords::HexRecordReader&, std::string&)>& Take,
                 const std::string& Refused = kHexNotLoaded);

// Module initialisation: state as above, definition registered as "TMainForm".
void MainWindowUnitInit();

}  // namespace toviku
