// toviku: the main window's bindings, its key filters and its show menus.
#include "main/toviku.h"

#include "dialogs/about.h"
#include "dialogs/comms.h"
#include "forms/Definitions.h"
#include "forms/HexKeys.h"
#include "images/DataMem.h"
#include "images/ProgMem.h"

namespace toviku {

using namespace platform;

// Tells the form class `c` about every control field and event handler that the window definition
// may name. The main program reports a definition that does not fit its class as an error on
// stderr and exits with code 1, so a control or handler added to TMainForm needs its line here as
// well.
void TMainForm::Publish(FormClass<TMainForm>& c) {
  // The fields follow the order in which the class declares them: the controls first, then the
  // menu and its items, then the dialogs, the timer and the application properties.
  FORM_FIELD(c, TMainForm, DeviceBox);
  FORM_FIELD(c, TMainForm, DeviceComboBox);
  FORM_FIELD(c, TMainForm, ZifRbtn1);
  FORM_FIELD(c, TMainForm, ICSPRbtn);
  FORM_FIELD(c, TMainForm, ProtectionBox);
  FORM_FIELD(c, TMainForm, ProtectComboBox);
  FORM_FIELD(c, TMainForm, ConfigOptBox);
  FORM_FIELD(c, TMainForm, WatchdogCbx);
  FORM_FIELD(c, TMainForm, PowerupTimerCbx);
  FORM_FIELD(c, TMainForm, LvpCbx);
  FORM_FIELD(c, TMainForm, BrownoutCbx);
  FORM_FIELD(c, TMainForm, MclrCbx);
  FORM_FIELD(c, TMainForm, DebugCbx);
  FORM_FIELD(c, TMainForm, DataCodeProtectCbx);
  FORM_FIELD(c, TMainForm, ProgMemWriteCbx);
  FORM_FIELD(c, TMainForm, PMProtectUpDown);
  FORM_FIELD(c, TMainForm, ParityErrCbx);
  FORM_FIELD(c, TMainForm, OscillatorGroupBox);
  FORM_FIELD(c, TMainForm, OscBox);
  FORM_FIELD(c, TMainForm, ProgMemBox);
  FORM_FIELD(c, TMainForm, Label3);
  FORM_FIELD(c, TMainForm, Label4);
  FORM_FIELD(c, TMainForm, ProgStartMaskEdit);
  FORM_FIELD(c, TMainForm, ProgEndMaskEdit);
  FORM_FIELD(c, TMainForm, PMFromFileCbx);
  FORM_FIELD(c, TMainForm, ProgMemMaxBtn);
  FORM_FIELD(c, TMainForm, DataMemBox);
  FORM_FIELD(c, TMainForm, Label5);
  FORM_FIELD(c, TMainForm, Label6);
  FORM_FIELD(c, TMainForm, DataStartMaskEdit);
  FORM_FIELD(c, TMainForm, DataEndMaskEdit);
  FORM_FIELD(c, TMainForm, DMFromFileCbx);
  FORM_FIELD(c, TMainForm, DataMemBaxBtn);
  FORM_FIELD(c, TMainForm, ConfigBox);
  FORM_FIELD(c, TMainForm, ConfigMaskEdit);
  FORM_FIELD(c, TMainForm, ReadConfigBtn);
  FORM_FIELD(c, TMainForm, WriteConfigBtn);
  FORM_FIELD(c, TMainForm, BuildConfigBtn);
  FORM_FIELD(c, TMainForm, ExpandConfigBtn);
  FORM_FIELD(c, TMainForm, IDBox);
  FORM_FIELD(c, TMainForm, IDCodeMaskEdit);
  FORM_FIELD(c, TMainForm, ReadIDCodeBtn);
  FORM_FIELD(c, TMainForm, WriteIDCodeBtn);
  FORM_FIELD(c, TMainForm, OscalBox);
  FORM_FIELD(c, TMainForm, OscalMaskEdit);
  FORM_FIELD(c, TMainForm, OsCalReadBtn);
  FORM_FIELD(c, TMainForm, WriteOscalBtn);
  FORM_FIELD(c, TMainForm, TargetsBox);
  FORM_FIELD(c, TMainForm, PrgMemTargetCbx);
  FORM_FIELD(c, TMainForm, DataMemTargetCbx);
  FORM_FIELD(c, TMainForm, IDCodeTargetCbx);
  FORM_FIELD(c, TMainForm, ConfigTargetCbx);
  FORM_FIELD(c, TMainForm, ToDoBox);
  FORM_FIELD(c, TMainForm, ToDoReadCbx);
  FORM_FIELD(c, TMainForm, ToDoReloadCbx);
  FORM_FIELD(c, TMainForm, ToDoEraseCbx);
  FORM_FIELD(c, TMainForm, ToDoBlancCbx);
  FORM_FIELD(c, TMainForm, ToDoWriteCbx);
  FORM_FIELD(c, TMainForm, ToDoVerifyCbx);
  FORM_FIELD(c, TMainForm, ToDoProtectCbx);
  FORM_FIELD(c, TMainForm, SilentCbx);
  FORM_FIELD(c, TMainForm, StartBtn);
  FORM_FIELD(c, TMainForm, StopBtn);
  FORM_FIELD(c, TMainForm, ContinueBtn);
  FORM_FIELD(c, TMainForm, AbortBtn);
  FORM_FIELD(c, TMainForm, ProgressBar);
  FORM_FIELD(c, TMainForm, MsgLabel);
  FORM_FIELD(c, TMainForm, MainMenu);
  FORM_FIELD(c, TMainForm, FileMenuItem);
  FORM_FIELD(c, TMainForm, FileOpenMenuItem);
  FORM_FIELD(c, TMainForm, ReLoadMenuItem);
  FORM_FIELD(c, TMainForm, FileSaveMenuItem);
  FORM_FIELD(c, TMainForm, MenuItem2);
  FORM_FIELD(c, TMainForm, LoadOscalMenuItem);
  FORM_FIELD(c, TMainForm, SaveOscalMenuItem);
  FORM_FIELD(c, TMainForm, MenuItem1);
  FORM_FIELD(c, TMainForm, FileQuitMenuItem);
  FORM_FIELD(c, TMainForm, ProjectMenuItem);
  FORM_FIELD(c, TMainForm, ProjectLoadMenuItem);
  FORM_FIELD(c, TMainForm, SaveProjectAsMenuItem);
  FORM_FIELD(c, TMainForm, ViewMenuItem);
  FORM_FIELD(c, TMainForm, ViewProgramMemoryMenuItem);
  FORM_FIELD(c, TMainForm, ViewDataMemoryMenuItem);
  FORM_FIELD(c, TMainForm, ActionMenuItem);
  FORM_FIELD(c, TMainForm, ActionErasePicMenuItem);
  FORM_FIELD(c, TMainForm, WriteConfigTestMenuItem);
  FORM_FIELD(c, TMainForm, MenuItem3);
  FORM_FIELD(c, TMainForm, ActionProtectMenuItem);
  FORM_FIELD(c, TMainForm, SystemMenuItem);
  FORM_FIELD(c, TMainForm, SystemSelectPortMenuItem);
  FORM_FIELD(c, TMainForm, SystemInitPortMenuItem);
  FORM_FIELD(c, TMainForm, SystemReleasePortMenuItem);
  FORM_FIELD(c, TMainForm, MenuItem4);
  FORM_FIELD(c, TMainForm, SystemCommPadMenuItem);
  FORM_FIELD(c, TMainForm, AboutMenuItem);
  // These four are components with no place in the window's layout: the two file dialogs, the
  // timer and the application properties.
  FORM_FIELD(c, TMainForm, OpenDialog1);
  FORM_FIELD(c, TMainForm, SaveDialog1);
  // DelayTimer is the timer that Delay waits on; Delay returns after its first expiry.
  FORM_FIELD(c, TMainForm, DelayTimer);
  FORM_FIELD(c, TMainForm, ApplicationProperties1);
  // The first five handlers answer events of the window itself: create, show, close query, close
  // and activate. The rest answer the controls and menu items.
  FORM_HANDLER(c, TMainForm, MainFormCreate);
  FORM_HANDLER(c, TMainForm, MainFormShow);
  FORM_HANDLER(c, TMainForm, MainFormCloseQuery);
  FORM_HANDLER(c, TMainForm, MainFormClose);
  FORM_HANDLER(c, TMainForm, MainFormActivate);
  FORM_HANDLER(c, TMainForm, FileQuitMenuItemClick);
  // These two handlers are the key filters that all seven masked fields share, not only
  // ProgStartMaskEdit.
  FORM_HANDLER(c, TMainForm, ProgStartMaskEditKeyDown);
  FORM_HANDLER(c, TMainForm, ProgStartMaskEditKeyPress);
  FORM_HANDLER(c, TMainForm, DeviceComboBoxChange);
  FORM_HANDLER(c, TMainForm, DeviceComboBoxKeyPress);
  FORM_HANDLER(c, TMainForm, OscBoxKeyPress);
  FORM_HANDLER(c, TMainForm, ProtectComboBoxKeyPress);
  FORM_HANDLER(c, TMainForm, ProgMemWriteCbxClick);
  // This is the one click handler that takes a second argument: the button of the up-down control
  // that was pressed.
  FORM_HANDLER(c, TMainForm, PMProtectUpDownClick);
  FORM_HANDLER(c, TMainForm, BuildConfigBtnClick);
  FORM_HANDLER(c, TMainForm, ExpandConfigBtnClick);
  FORM_HANDLER(c, TMainForm, ActionErasePicMenuItemClick);
  FORM_HANDLER(c, TMainForm, StartBtnClick);
  FORM_HANDLER(c, TMainForm, ConfigTargetCbxClick);
  FORM_HANDLER(c, TMainForm, ToDoReadCbxClick);
  FORM_HANDLER(c, TMainForm, ToDoReloadCbxClick);
  FORM_HANDLER(c, TMainForm, ToDoEraseCbxClick);
  FORM_HANDLER(c, TMainForm, ToDoBlancCbxClick);
  FORM_HANDLER(c, TMainForm, ToDoWriteCbxClick);
  FORM_HANDLER(c, TMainForm, ToDoVerifyCbxClick);
  FORM_HANDLER(c, TMainForm, ToDoProtectCbxClick);
  FORM_HANDLER(c, TMainForm, ProgMemMaxBtnClick);
  FORM_HANDLER(c, TMainForm, DataMemBaxBtnClick);
  FORM_HANDLER(c, TMainForm, FileOpenMenuItemClick);
  FORM_HANDLER(c, TMainForm, ReLoadMenuItemClick);
  FORM_HANDLER(c, TMainForm, FileSaveMenuItemClick);
  FORM_HANDLER(c, TMainForm, LoadOscalMenuItemClick);
  FORM_HANDLER(c, TMainForm, SaveOscalMenuItemClick);
  FORM_HANDLER(c, TMainForm, ProjectLoadMenuItemClick);
  FORM_HANDLER(c, TMainForm, SaveProjectAsMenuItemClick);
  // This is DelayTimer's expiry, which a pending Delay waits for.
  FORM_HANDLER(c, TMainForm, DelayTimerTimer);
  // Stop, Continue and Abort work on the loop flags Stopped and AbortRequested, which the running
  // loop and PausedTurn test.
  FORM_HANDLER(c, TMainForm, StopBtnClick);
  FORM_HANDLER(c, TMainForm, ContinueBtnClick);
  FORM_HANDLER(c, TMainForm, AbortBtnClick);
  FORM_HANDLER(c, TMainForm, ReadConfigBtnClick);
  FORM_HANDLER(c, TMainForm, WriteConfigBtnClick);
  FORM_HANDLER(c, TMainForm, ReadIDCodeBtnClick);
  FORM_HANDLER(c, TMainForm, WriteIDCodeBtnClick);
  FORM_HANDLER(c, TMainForm, OsCalReadBtnClick);
  FORM_HANDLER(c, TMainForm, WriteOscalBtnClick);
  FORM_HANDLER(c, TMainForm, WriteConfigTestMenuItemClick);
  FORM_HANDLER(c, TMainForm, ActionProtectMenuItemClick);
  FORM_HANDLER(c, TMainForm, SystemSelectPortMenuItemClick);
  FORM_HANDLER(c, TMainForm, SystemInitPortMenuItemClick);
  FORM_HANDLER(c, TMainForm, SystemReleasePortMenuItemClick);
  FORM_HANDLER(c, TMainForm, SystemCommPadMenuItemClick);
  FORM_HANDLER(c, TMainForm, ViewProgramMemoryMenuItemClick);
  FORM_HANDLER(c, TMainForm, ViewDataMemoryMenuItemClick);
  FORM_HANDLER(c, TMainForm, AboutMenuItemClick);
}

// Puts the unit's state back to its start values and registers the main window's definition, so
// each run that initialises the modules starts from the same state.
void MainWindowUnitInit() {
  // MainForm stays null until the windows are created.
  MainForm = nullptr;
  // CurDev is an empty profile until SetDeviceValues copies a device's profile into it.
  CurDev = PicDevices::DevSpecs{};
  DelayDone = false;
  ConfFileName.clear();
  SavedDlgFileName.clear();
  ProjectFileName.clear();
  MainTop = MainLeft = 0;
  ProgMemViewShown = DataMemViewShown = false;
  Activated = false;
  ConfigWord = 0;
  // Cleared so that a loop never starts out paused, aborted or already done.
  Stopped = AbortRequested = WorkDone = false;
  // These two only carry meaning between HideAll, which saves the boxes' enabled states, and
  // UnHideAll.
  SavedDataMemBoxEnabled = SavedOscalBoxEnabled = false;
  IDCode = 0;
  HexFileName.clear();
  // At zero no operation counts as running, so Start, the Comm Pad commands and closing the main
  // window are not refused.
  OperationDepth = 0;
  // SettingsRoot is left alone: a test sets it before the modules start.
  FormRegistry::Register(forms::MainFormDef());
}

// ---- key filters of the seven masked fields ----------------------------------

void TMainForm::ProgStartMaskEditKeyDown(TObject*, uint16_t& Key, TShiftState) { forms::FilterHexKeyDown(Key); }

// Key comes by reference, so the filter may change the character before the field takes it.
void TMainForm::ProgStartMaskEditKeyPress(TObject*, char& Key) { forms::FilterHexKeyPress(Key); }

// ---- windows shown from the menus ---------------------------------------------

void TMainForm::SystemCommPadMenuItemClick(TObject*) { comms::CommsForm->Show(); }

// Shows the program memory view without waiting and records that the View menu opened it in this
// run.
void TMainForm::ViewProgramMemoryMenuItemClick(TObject*) {
  ProgMem::ProgMemForm->Show();
  ProgMemViewShown = true;
}

// Shows the data memory view without waiting and records that the View menu opened it in this run.
void TMainForm::ViewDataMemoryMenuItemClick(TObject*) {
  DataMem::DataMemForm->Show();
  DataMemViewShown = true;
}

// Rebuilds the build label each time, then shows About as a modal window, so this handler returns
// only once About is closed.
void TMainForm::AboutMenuItemClick(TObject*) {
  // The caption puts the build tag from BuildStr after fixed text, giving "tovik - Build "
  // followed by the tag.
  about::AboutForm->BuildLabel->SetCaption(std::string("tovik - Build ") + BuildStr);
  about::AboutForm->ShowModal();
}

}  // namespace toviku
