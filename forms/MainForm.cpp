// The main window: device and protection choice, the configuration options,
// the address ranges, the single-item fields, the batch's targets and steps
// with its buttons, and the progress line, on a fixed 575 x 486 client area.
//
// The groups sit on a grid of three columns (A wide, B and C narrow) with an
// 8 px margin and 5 px between groups. Coordinates of a group's children are
// relative to the group's inside, below its title (title and frame take 23 px
// of a group's height and 6 px of its width at the default font); the 48 px
// rows hold one line of 22-23 px controls, the box columns step 17 px per box.
#include <string>
#include <vector>

#include "forms/Definitions.h"

namespace forms {

namespace {

using platform::ControlDef;
using platform::EventDef;
using platform::Kind;
using platform::PropDef;
using platform::Rect;

// The grid.
constexpr int kColA = 8, kColAW = 263;    // left column
constexpr int kColB = 276, kColBW = 143;  // middle column
constexpr int kColC = 424, kColCW = 143;  // right column
constexpr int kColBCW = kColC + kColCW - kColB;
constexpr int kRowH = 48;  // a group holding one line of controls
constexpr int kStep = 17;  // one box in a column of boxes
constexpr int kPad = 6;    // left padding inside a group

constexpr int kRow1 = 6;                  // Device, Protection
constexpr int kRow1Wider = 30;            // the device group's extra width in row 1
constexpr int kRow2 = kRow1 + kRowH + 5;  // Configuration Options | Oscillator, memory ranges
constexpr int kOptH = 23 + 9 * kStep + 2;
constexpr int kRangeTop = kRow2 + kRowH + 5;
constexpr int kRangeH = kRow2 + kOptH - kRangeTop;
constexpr int kRow3 = kRow2 + kOptH + 5;  // Configuration Word, ID Code, Osccal
constexpr int kRow4 = kRow3 + kRowH + 5;  // Targets, To Do, batch buttons
constexpr int kToDoH = 23 + 7 * kStep + 2;
constexpr int kRow5 = kRow4 + kToDoH + 5;  // progress bar, status line

// The fields' shared key filters.
const std::vector<EventDef> kHexKeys = {{"OnKeyDown", "ProgStartMaskEditKeyDown"},
                                        {"OnKeyPress", "ProgStartMaskEditKeyPress"}};

ControlDef Group(const char* name, Rect r, const char* caption) {
  return {Kind::GroupBox, name, "", r, {{"Caption", caption}}, {}};
}

// Check boxes and radio buttons show two states only.
ControlDef Check(const char* name, const char* parent, Rect r, const char* caption, std::vector<PropDef> more = {},
                 std::vector<EventDef> events = {}) {
  std::vector<PropDef> props = {{"Caption", caption}, {"AllowGrayed", "1"}};
  props.insert(props.end(), more.begin(), more.end());
  return {Kind::CheckBox, name, parent, r, std::move(props), std::move(events)};
}

ControlDef Radio(const char* name, const char* parent, Rect r, const char* caption, const std::string& hint,
                 bool checked) {
  return {Kind::RadioButton,
          name,
          parent,
          r,
          {{"Caption", caption}, {"Hint", hint}, {"AllowGrayed", "1"}, {"Checked", checked ? "1" : "0"}},
          {}};
}

ControlDef Button(const char* name, const char* parent, Rect r, const char* caption, const char* hint,
                  const char* onClick, bool enabled = true) {
  std::vector<PropDef> props = {{"Caption", caption}};
  if (*hint) props.push_back({"Hint", hint});
  if (!enabled) props.push_back({"Enabled", "0"});
  return {Kind::Button, name, parent, r, std::move(props), {{"OnClick", onClick}}};
}

// A hexadecimal field of 4 (words, program addresses) or 2 (bytes, data addresses) digits.
ControlDef HexField(const char* name, const char* parent, Rect r, int digits) {
  const bool word = digits == 4;
  return {Kind::MaskEdit,
          name,
          parent,
          r,
          {{"EditMask", word ? "AAAA;1;_" : "AA;1;_"},
           {"CharCase", "ecUppercase"},
           {"MaxLength", word ? "4" : "2"},
           {"Text", word ? "0000" : "00"}},
          kHexKeys};
}

// A drop-down list filled at run time; its key handler keeps the user to the list.
ControlDef DropDown(const char* name, const char* parent, Rect r, std::vector<EventDef> events) {
  return {Kind::ComboBox,   name, parent, r, {{"Style", "csDropDown"}, {"MaxLength", "0"}, {"Text", ""}},
          std::move(events)};
}

ControlDef Label(const char* name, const char* parent, Rect r, const char* caption) {
  return {Kind::Label, name, parent, r, {{"Caption", caption}}, {}};
}

ControlDef Item(const char* name, const char* parent, const char* caption, const char* onClick = "",
                bool enabled = true) {
  std::vector<PropDef> props = {{"Caption", caption}};
  if (!enabled) props.push_back({"Enabled", "0"});
  std::vector<EventDef> events;
  if (*onClick) events.push_back({"OnClick", onClick});
  return {Kind::MenuItem, name, parent, {}, std::move(props), std::move(events)};
}

// The Start/End fields, the From File box and the Max button of a memory range.
void AddRange(std::vector<ControlDef>& c, const char* box, const char* startLabel, const char* endLabel,
              const char* startEdit, const char* endEdit, const char* fromFile, const char* maxBtn,
              const char* maxClick, int digits) {
  const int w = digits == 4 ? 48 : 32;
  const int endX = kPad + 48 + 8;  // both ranges keep their End column in one place
  c.push_back(Label(startLabel, box, {kPad, 3, 48, 15}, "Start"));
  c.push_back(Label(endLabel, box, {endX, 3, 48, 15}, "End"));
  c.push_back(HexField(startEdit, box, {kPad, 19, w, 23}, digits));
  c.push_back(HexField(endEdit, box, {endX, 19, w, 23}, digits));
  c.push_back(Check(fromFile, box, {kPad, 48, 80, kStep}, "From File", {{"Hint", "Get address from file"}}));
  const int inner = kColBW - 6, innerH = kRangeH - 23;
  c.push_back(
      Button(maxBtn, box, {inner - kPad - 46, innerH - 6 - 23, 46, 23}, "Max", "Set Full Address Range", maxClick));
}

}  // namespace

platform::FormDef MainFormDef() {
  platform::FormDef f;
  f.className = "TMainForm";
  f.caption = "Tovik";
  f.borderStyle = platform::TBorderStyle::bsSingle;
  f.left = 359;
  f.top = 200;
  f.clientWidth = 575;
  f.clientHeight = 486;
  // The outer size, menu bar included, cannot change.
  f.minWidth = f.maxWidth = 575;
  f.minHeight = f.maxHeight = 510;
  f.icon = ProgramIcon();
  f.menu = "MainMenu";
  f.showHint = true;
  f.events = {{"OnCreate", "MainFormCreate"},
              {"OnShow", "MainFormShow"},
              {"OnCloseQuery", "MainFormCloseQuery"},
              {"OnClose", "MainFormClose"},
              {"OnActivate", "MainFormActivate"}};

  std::vector<ControlDef>& c = f.controls;

  // Row 1: the part and where it sits; the protection choice.
  // The device list is wide enough for the longest catalogue name; row 1 gives
  // the protection list the room it does not need.
  c.push_back(Group("DeviceBox", {kColA, kRow1, kColAW + kRow1Wider, kRowH}, "Device"));
  c.push_back(DropDown("DeviceComboBox", "DeviceBox", {kPad, 1, 125 + kRow1Wider, 22},
                       {{"OnChange", "DeviceComboBoxChange"}, {"OnKeyPress", "DeviceComboBoxKeyPress"}}));
  c.push_back(Radio("ZifRbtn1", "DeviceBox", {141 + kRow1Wider, 2, 46, 20}, "Zif", "Use On Board ZIF", true));
  c.push_back(Radio("ICSPRbtn", "DeviceBox", {193 + kRow1Wider, 2, 56, 20}, "ICSP",
                    "Use In C"
                    "\xDD"
                    "rcuit Programming Connector",
                    false));
  c.push_back(Group("ProtectionBox", {kColB + kRow1Wider, kRow1, kColBCW - kRow1Wider, kRowH}, "Protection"));
  c.push_back(DropDown("ProtectComboBox", "ProtectionBox", {kPad, 1, kColBCW - kRow1Wider - 6 - 2 * kPad, 22},
                       {{"OnKeyPress", "ProtectComboBoxKeyPress"}}));

  // Row 2, left: the configuration options, one box per line.
  c.push_back(Group("ConfigOptBox", {kColA, kRow2, kColAW, kOptH}, "Configuration Options"));
  const int optW = kColAW - 6 - 2 * kPad;
  int y = 0;
  auto option = [&](const char* name, const char* caption, int w = 0, std::vector<EventDef> events = {}) {
    c.push_back(Check(name, "ConfigOptBox", {kPad, y, w ? w : optW, kStep}, caption, {}, std::move(events)));
    y += kStep;
  };
  option("WatchdogCbx", "Watchdog");
  option("PowerupTimerCbx", "Powerup Timer");
  option("LvpCbx", "Low Voltage Programming");
  option("BrownoutCbx", "Brownout");
  option("MclrCbx", "MCLR");
  option("DebugCbx", "Debug");
  option("DataCodeProtectCbx", "Code Protect Data E2R");
  option("ProgMemWriteCbx", "Program Memory Write Enable", optW - 32 - 4, {{"OnClick", "ProgMemWriteCbxClick"}});
  // The protected size is stepped beside the write-enable box.
  c.push_back({Kind::UpDown,
               "PMProtectUpDown",
               "ConfigOptBox",
               {kPad + optW - 32, y - kStep, 32, kStep},
               {{"Orientation", "udHorizontal"},
                {"Min", "0"},
                {"Max", "3"},
                {"Position", "1"},
                {"Hint", "Change Protection Size"},
                {"Visible", "1"}},
               {{"OnClick", "PMProtectUpDownClick"}}});
  option("ParityErrCbx", "Memory Parity Error Checking");

  // Row 2, right: the oscillator over the two address ranges.
  c.push_back(Group("OscillatorGroupBox", {kColB, kRow2, kColBCW, kRowH}, "Oscillator"));
  c.push_back(DropDown("OscBox", "OscillatorGroupBox", {kPad, 1, kColBCW - 6 - 2 * kPad, 22},
                       {{"OnKeyPress", "OscBoxKeyPress"}}));
  c.push_back(Group("ProgMemBox", {kColB, kRangeTop, kColBW, kRangeH}, "Program Memory"));
  AddRange(c, "ProgMemBox", "Label3", "Label4", "ProgStartMaskEdit", "ProgEndMaskEdit", "PMFromFileCbx",
           "ProgMemMaxBtn", "ProgMemMaxBtnClick", 4);
  c.push_back(Group("DataMemBox", {kColC, kRangeTop, kColCW, kRangeH}, "Data Memory"));
  AddRange(c, "DataMemBox", "Label5", "Label6", "DataStartMaskEdit", "DataEndMaskEdit", "DMFromFileCbx",
           "DataMemBaxBtn", "DataMemBaxBtnClick", 2);

  // Row 3: the single items, each field followed by its buttons.
  constexpr int kBtnW = 32, kBtnStep = kBtnW + 3, kBtnX = kPad + 48 + 8;
  c.push_back(Group("ConfigBox", {kColA, kRow3, kColAW, kRowH}, "Configuration Word"));
  c.push_back(HexField("ConfigMaskEdit", "ConfigBox", {kPad, 1, 48, 23}, 4));
  c.push_back(Button("ReadConfigBtn", "ConfigBox", {kBtnX, 1, kBtnW, 23}, "R", "Read Configuration Word",
                     "ReadConfigBtnClick"));
  c.push_back(Button("WriteConfigBtn", "ConfigBox", {kBtnX + kBtnStep, 1, kBtnW, 23}, "W", "Write Configuration Word",
                     "WriteConfigBtnClick"));
  c.push_back(Button("BuildConfigBtn", "ConfigBox", {kBtnX + 2 * kBtnStep, 1, kBtnW, 23}, "B", "Build From Controls",
                     "BuildConfigBtnClick"));
  c.push_back(Button("ExpandConfigBtn", "ConfigBox", {kBtnX + 3 * kBtnStep, 1, kBtnW, 23}, "E", "Expand To Controls",
                     "ExpandConfigBtnClick"));
  c.push_back(Group("IDBox", {kColB, kRow3, kColBW, kRowH}, "ID Code"));
  c.push_back(HexField("IDCodeMaskEdit", "IDBox", {kPad, 1, 48, 23}, 4));
  c.push_back(Button("ReadIDCodeBtn", "IDBox", {kBtnX, 1, kBtnW, 23}, "R", "Read ID Code", "ReadIDCodeBtnClick"));
  c.push_back(
      Button("WriteIDCodeBtn", "IDBox", {kBtnX + kBtnStep, 1, kBtnW, 23}, "W", "Write ID Code", "WriteIDCodeBtnClick"));
  c.push_back(Group("OscalBox", {kColC, kRow3, kColCW, kRowH}, "Osccal"));
  c.push_back(HexField("OscalMaskEdit", "OscalBox", {kPad, 1, 32, 23}, 2));
  c.push_back(Button("OsCalReadBtn", "OscalBox", {kBtnX, 1, kBtnW, 23}, "R", "Read Osccal", "OsCalReadBtnClick"));
  c.push_back(
      Button("WriteOscalBtn", "OscalBox", {kBtnX + kBtnStep, 1, kBtnW, 23}, "W", "Write Osccal", "WriteOscalBtnClick"));

  // Row 4: what a batch works on, what it does, and its buttons.
  c.push_back(Group("TargetsBox", {kColA, kRow4, kColAW, 23 + 4 * kStep + 2}, "Targets"));
  y = 0;
  auto target = [&](const char* name, const char* caption, std::vector<EventDef> events = {}) {
    c.push_back(Check(name, "TargetsBox", {kPad, y, optW, kStep}, caption, {}, std::move(events)));
    y += kStep;
  };
  target("PrgMemTargetCbx", "Program Memory");
  target("DataMemTargetCbx", "Data Memory");
  target("IDCodeTargetCbx", "ID Code");
  target("ConfigTargetCbx", "Configuration Word", {{"OnClick", "ConfigTargetCbxClick"}});

  c.push_back(Group("ToDoBox", {kColB, kRow4, kColBW, kToDoH}, "To Do"));
  y = 0;
  auto step = [&](const char* name, const char* caption, const char* onClick, bool enabled = true) {
    std::vector<PropDef> more;
    if (!enabled) more.push_back({"Enabled", "0"});
    c.push_back(Check(name, "ToDoBox", {kPad, y, kColBW - 6 - 2 * kPad, kStep}, caption, std::move(more),
                      {{"OnClick", onClick}}));
    y += kStep;
  };
  step("ToDoReadCbx", "Read", "ToDoReadCbxClick");
  step("ToDoReloadCbx", "File Reload", "ToDoReloadCbxClick");
  step("ToDoEraseCbx", "Erase", "ToDoEraseCbxClick");
  step("ToDoBlancCbx", "Blanc Check", "ToDoBlancCbxClick");
  step("ToDoWriteCbx", "Write", "ToDoWriteCbxClick");
  step("ToDoVerifyCbx", "Verify", "ToDoVerifyCbxClick");
  // Protecting is offered only once the configuration word is a target.
  step("ToDoProtectCbx", "Protect", "ToDoProtectCbxClick", false);

  // Silent Mode belongs to no group: it stays usable while a batch runs. It
  // lines up with the boxes of Targets and with the last step.
  c.push_back(Check("SilentCbx", "", {kColA + 3 + kPad, kRow4 + 20 + 6 * kStep, optW, kStep}, "Silent Mode",
                    {{"Hint", "Do Not Show Info Messages"}}));

  // The batch buttons span the To Do box's frame, which starts below its title.
  constexpr int kRunTop = kRow4 + 18, kRunH = 27, kRunStep = (kRow4 + kToDoH - kRunTop - kRunH) / 3;
  c.push_back(Button("StartBtn", "", {kColC, kRunTop, kColCW, kRunH}, "Start", "", "StartBtnClick"));
  c.push_back(Button("StopBtn", "", {kColC, kRunTop + kRunStep, kColCW, kRunH}, "Stop", "", "StopBtnClick", false));
  c.push_back(Button("ContinueBtn", "", {kColC, kRunTop + 2 * kRunStep, kColCW, kRunH}, "Continue", "",
                     "ContinueBtnClick", false));
  c.push_back(
      Button("AbortBtn", "", {kColC, kRunTop + 3 * kRunStep, kColCW, kRunH}, "Abort", "", "AbortBtnClick", false));

  // Row 5: progress across the window, the status line below it.
  c.push_back({Kind::ProgressBar,
               "ProgressBar",
               "",
               {kColA, kRow5, kColC + kColCW - kColA, 16},
               {{"Smooth", "1"}, {"Min", "0"}, {"Max", "100"}, {"Step", "1"}, {"Position", "0"}, {"BarShowText", "0"}},
               {}});
  c.push_back(Label("MsgLabel", "", {kColA, kRow5 + 16 + 3, kColC + kColCW - kColA, 16}, "Ready"));

  // The menu bar; no entry has a shortcut key.
  c.push_back({Kind::MainMenu, "MainMenu", "", {}, {}, {}});
  c.push_back(Item("FileMenuItem", "MainMenu", "File"));
  c.push_back(Item("FileOpenMenuItem", "FileMenuItem", "Load", "FileOpenMenuItemClick"));
  c.push_back(Item("ReLoadMenuItem", "FileMenuItem", "Reload", "ReLoadMenuItemClick", false));
  c.push_back(Item("FileSaveMenuItem", "FileMenuItem", "Save", "FileSaveMenuItemClick"));
  c.push_back(Item("MenuItem2", "FileMenuItem", "-"));
  c.push_back(Item("LoadOscalMenuItem", "FileMenuItem", "Load Osccal", "LoadOscalMenuItemClick"));
  c.push_back(Item("SaveOscalMenuItem", "FileMenuItem", "Save Osccal", "SaveOscalMenuItemClick"));
  c.push_back(Item("MenuItem1", "FileMenuItem", "-"));
  c.push_back(Item("FileQuitMenuItem", "FileMenuItem", "Quit", "FileQuitMenuItemClick"));
  c.push_back(Item("ProjectMenuItem", "MainMenu", "Project"));
  c.push_back(Item("ProjectLoadMenuItem", "ProjectMenuItem", "Load", "ProjectLoadMenuItemClick"));
  c.push_back(Item("SaveProjectAsMenuItem", "ProjectMenuItem", "Save As", "SaveProjectAsMenuItemClick", false));
  c.push_back(Item("ViewMenuItem", "MainMenu", "View"));
  c.push_back(Item("ViewProgramMemoryMenuItem", "ViewMenuItem", "Program Memory", "ViewProgramMemoryMenuItemClick"));
  c.push_back(Item("ViewDataMemoryMenuItem", "ViewMenuItem", "Data Memory", "ViewDataMemoryMenuItemClick"));
  c.push_back(Item("ActionMenuItem", "MainMenu", "Action"));
  c.push_back(Item("ActionErasePicMenuItem", "ActionMenuItem", "Erase Flash", "ActionErasePicMenuItemClick"));
  c.push_back(Item("WriteConfigTestMenuItem", "ActionMenuItem", "Write Config (Test)", "WriteConfigTestMenuItemClick"));
  c.push_back(Item("MenuItem3", "ActionMenuItem", "-"));
  c.push_back(Item("ActionProtectMenuItem", "ActionMenuItem", "Protect All", "ActionProtectMenuItemClick"));
  c.push_back(Item("SystemMenuItem", "MainMenu", "System"));
  c.push_back(Item("SystemSelectPortMenuItem", "SystemMenuItem", "Select Port", "SystemSelectPortMenuItemClick"));
  c.push_back(Item("SystemInitPortMenuItem", "SystemMenuItem", "Init Port", "SystemInitPortMenuItemClick"));
  c.push_back(Item("SystemReleasePortMenuItem", "SystemMenuItem", "Release Port", "SystemReleasePortMenuItemClick"));
  c.push_back(Item("MenuItem4", "SystemMenuItem", "-"));
  c.push_back(Item("SystemCommPadMenuItem", "SystemMenuItem", "Comm Pad", "SystemCommPadMenuItemClick"));
  // About has no sub-items: the bar entry itself is clicked.
  c.push_back(Item("AboutMenuItem", "MainMenu", "About", "AboutMenuItemClick"));

  // The file dialogs, the wait timer and the application-wide settings.
  c.push_back({Kind::OpenDialog,
               "OpenDialog1",
               "",
               {},
               {{"Title", "Open existing file"},
                {"Filter", "Hex Files|*.hex|Project Files|*.hexprj|All Files|*"},
                {"FilterIndex", "0"},
                {"Options", "ofFileMustExist, ofEnableSizing, ofViewDetail"}},
               {}});
  c.push_back({Kind::SaveDialog,
               "SaveDialog1",
               "",
               {},
               {{"Title", "Save file as"}, {"Filter", "Hex Files|*.hex|All Files|*.*"}, {"FilterIndex", "0"}},
               {}});
  c.push_back(
      {Kind::Timer, "DelayTimer", "", {}, {{"Enabled", "0"}, {"Interval", "1"}}, {{"OnTimer", "DelayTimerTimer"}}});
  // Hint colour 3FFFFFh: pale yellow (blue 3Fh, green and red FFh).
  c.push_back({Kind::ApplicationProperties,
               "ApplicationProperties1",
               "",
               {},
               {{"CaptureExceptions", "1"},
                {"ShowHint", "1"},
                {"HintPause", "500"},
                {"HintHidePause", "2500"},
                {"HintShortCuts", "1"},
                {"HintColor", "4194303"}},
               {}});
  return f;
}

}  // namespace forms
