// The main window's definition: it binds to TMainForm, holds exactly the
// window's components with their captions, hints, masks, initial states and
// event bindings, and its controls sit inside their groups and the fixed
// client area without overlapping. The last tests look at the window as the
// program has just made it.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "../main/ProgramFixture.h"
#include "forms/Definitions.h"
#include "main/toviku.h"
#include "platform/FormData.h"
#include "platform/Forms.h"

namespace {

using namespace platform;
using toviku::TMainForm;

// The window built from its definition alone: every name bound, no handler run.
class MainFormDefTest : public ::testing::Test {
 protected:
  // ResetPlatform runs before anything is built, so no platform state from an earlier test can
  // reach this window. The definition is kept in def because the tests read event bindings from it
  // through DefOf, next to the built form.
  void SetUp() override {
    ResetPlatform();
    def = forms::MainFormDef();
    FormBuilder::Build(form, def, cls);
  }
  // Resetting on both sides makes each test independent of the order in which the runner schedules
  // them.
  void TearDown() override { ResetPlatform(); }

  // Looks a component up by name and casts it to T. A missing name and a wrong kind both end in
  // the same runtime_error carrying the name, not in a null dereference. The reference points into
  // form and stays valid while the fixture lives.
  template <class T>
  T& Get(const std::string& name) {
    auto* c = dynamic_cast<T*>(form.FindComponent(name));
    if (!c) throw std::runtime_error(name + " is missing or of another kind");
    return *c;
  }
  // Linear search of the definition's control list. It returns the first entry with that name, or
  // nullptr when no entry has it.
  const ControlDef* DefOf(const std::string& name) const {
    for (const ControlDef& cd : def.controls)
      if (cd.name == name) return &cd;
    return nullptr;
  }
  // "OnChange=DeviceComboBoxChange OnKeyPress=DeviceComboBoxKeyPress", sorted.
  std::string Events(const std::vector<EventDef>& events) const {
    std::vector<std::string> parts;
    for (const EventDef& e : events) parts.push_back(e.event + "=" + e.handler);
    // Sorting makes the result independent of the order in which the definition lists its events,
    // so the expected strings can be written alphabetically.
    std::sort(parts.begin(), parts.end());
    std::string out;
    // Joins the parts with single spaces and no trailing one. An empty event list yields the empty
    // string, which the tables use for controls with no handlers.
    for (const std::string& p : parts) out += (out.empty() ? "" : " ") + p;
    return out;
  }

  // Filled in SetUp and kept so that control and event definitions can be inspected alongside the
  // built form.
  FormDef def;
  // Describes TMainForm's fields to FormBuilder and supplies their names to the binding test.
  FormClass<TMainForm> cls;
  // The window under test. gtest creates a new fixture object for each test, so every test gets a
  // freshly built form.
  TMainForm form;
};

// Equal counts of 99 fields and 99 components, together with equal name sets, give a one-to-one
// match. The set alone would hide a duplicated component name.
TEST_F(MainFormDefTest, BindsEveryFieldAndHoldsThoseComponentsOnly) {
  const std::vector<std::string> fields = cls.FieldNames();
  EXPECT_EQ(fields.size(), 99u);
  std::set<std::string> names;
  for (const auto& c : form.Components()) names.insert(c->Name());
  EXPECT_EQ(form.Components().size(), 99u);
  EXPECT_EQ(names, std::set<std::string>(fields.begin(), fields.end()));
  // Build would have thrown on an unknown name; the fields are really filled.
  EXPECT_EQ(form.StartBtn, &Get<TButton>("StartBtn"));
  // Like StartBtn, these compare pointer identity: a non-visual component and a radio button must
  // be the very objects the name lookup returns.
  EXPECT_EQ(form.ApplicationProperties1, &Get<TApplicationProperties>("ApplicationProperties1"));
  EXPECT_EQ(form.ICSPRbtn, &Get<TRadioButton>("ICSPRbtn"));
}

TEST_F(MainFormDefTest, FrameIsAFixedSingleWindowWithIconMenuAndHints) {
  EXPECT_EQ(form.ClassName(), "TMainForm");
  EXPECT_EQ(form.Caption(), "Tovik");
  EXPECT_EQ(form.BorderStyle(), TBorderStyle::bsSingle);
  EXPECT_EQ(form.Position(), TPosition::poDesigned);
  // With Position set to poDesigned, these coordinates are where the window is placed.
  EXPECT_EQ(form.Left(), 359);
  EXPECT_EQ(form.Top(), 200);
  EXPECT_EQ(form.ClientWidth(), 575);
  EXPECT_EQ(form.ClientHeight(), 486);
  // Outer size, menu bar included: smallest and largest the same.
  EXPECT_EQ(form.MinWidth(), 575);
  EXPECT_EQ(form.MaxWidth(), 575);
  // The 24 pixels between 510 and the client height of 486 lie outside the client area. The width
  // gains nothing, so both width bounds equal the client width of 575.
  EXPECT_EQ(form.MinHeight(), 510);
  EXPECT_EQ(form.MaxHeight(), 510);
  EXPECT_TRUE(form.FixedSize());
  EXPECT_TRUE(form.ShowHint());
  EXPECT_EQ(form.Icon(), forms::ProgramIcon());
  EXPECT_EQ(form.Menu(), form.MainMenu);
  // The form's own handlers are read from def.events, not from any control's definition. Sorting
  // puts OnActivate first whatever order the definition uses.
  EXPECT_EQ(Events(def.events),
            "OnActivate=MainFormActivate OnClose=MainFormClose OnCloseQuery=MainFormCloseQuery "
            "OnCreate=MainFormCreate OnShow=MainFormShow");
}

// ---- the controls, as the window shows them ------------------------------------

struct ControlCase {
  // Each row is looked up by name, so the order of rows does not affect the checks; a row for
  // every control is required, though.
  const char* name;
  Kind kind;
  // Name of the enclosing group box, or empty for a control placed directly on the form.
  const char* parent;
  const char* caption;  // caption, or the text of a field or list
  const char* hint;
  bool enabled;
  bool checked;        // check boxes and radio buttons
  const char* events;  // as Events() writes them
};

// Written with a hex escape: one byte 0xDD sits at index 8, between two ASCII runs.
// IcspHintHoldsTheDottedCapitalIAsOneByte checks both the length and that byte.
const char* const kIcspHint = "Use In C\xDDrcuit Programming Connector";
// All seven mask edits share these two key handlers, which are named after the program-start
// field.
const char* const kHex = "OnKeyDown=ProgStartMaskEditKeyDown OnKeyPress=ProgStartMaskEditKeyPress";

// 67 rows, each group box before its children. The other 32 of the 99 components add up as the
// main menu, its 27 items, two file dialogs, DelayTimer and ApplicationProperties1.
const ControlCase kControls[] = {
    {"DeviceBox", Kind::GroupBox, "", "Device", "", true, false, ""},
    {"DeviceComboBox", Kind::ComboBox, "DeviceBox", "", "", true, false,
     "OnChange=DeviceComboBoxChange OnKeyPress=DeviceComboBoxKeyPress"},
    {"ZifRbtn1", Kind::RadioButton, "DeviceBox", "Zif", "Use On Board ZIF", true, true, ""},
    {"ICSPRbtn", Kind::RadioButton, "DeviceBox", "ICSP", kIcspHint, true, false, ""},
    {"ProtectionBox", Kind::GroupBox, "", "Protection", "", true, false, ""},
    {"ProtectComboBox", Kind::ComboBox, "ProtectionBox", "", "", true, false, "OnKeyPress=ProtectComboBoxKeyPress"},
    {"ConfigOptBox", Kind::GroupBox, "", "Configuration Options", "", true, false, ""},
    {"WatchdogCbx", Kind::CheckBox, "ConfigOptBox", "Watchdog", "", true, false, ""},
    {"PowerupTimerCbx", Kind::CheckBox, "ConfigOptBox", "Powerup Timer", "", true, false, ""},
    {"LvpCbx", Kind::CheckBox, "ConfigOptBox", "Low Voltage Programming", "", true, false, ""},
    {"BrownoutCbx", Kind::CheckBox, "ConfigOptBox", "Brownout", "", true, false, ""},
    {"MclrCbx", Kind::CheckBox, "ConfigOptBox", "MCLR", "", true, false, ""},
    {"DebugCbx", Kind::CheckBox, "ConfigOptBox", "Debug", "", true, false, ""},
    {"DataCodeProtectCbx", Kind::CheckBox, "ConfigOptBox", "Code Protect Data E2R", "", true, false, ""},
    {"ProgMemWriteCbx", Kind::CheckBox, "ConfigOptBox", "Program Memory Write Enable", "", true, false,
     "OnClick=ProgMemWriteCbxClick"},
    {"PMProtectUpDown", Kind::UpDown, "ConfigOptBox", "", "Change Protection Size", true, false,
     "OnClick=PMProtectUpDownClick"},
    {"ParityErrCbx", Kind::CheckBox, "ConfigOptBox", "Memory Parity Error Checking", "", true, false, ""},
    {"OscillatorGroupBox", Kind::GroupBox, "", "Oscillator", "", true, false, ""},
    {"OscBox", Kind::ComboBox, "OscillatorGroupBox", "", "", true, false, "OnKeyPress=OscBoxKeyPress"},
    {"ProgMemBox", Kind::GroupBox, "", "Program Memory", "", true, false, ""},
    {"Label3", Kind::Label, "ProgMemBox", "Start", "", true, false, ""},
    {"Label4", Kind::Label, "ProgMemBox", "End", "", true, false, ""},
    {"ProgStartMaskEdit", Kind::MaskEdit, "ProgMemBox", "0000", "", true, false, kHex},
    {"ProgEndMaskEdit", Kind::MaskEdit, "ProgMemBox", "0000", "", true, false, kHex},
    {"PMFromFileCbx", Kind::CheckBox, "ProgMemBox", "From File", "Get address from file", true, false, ""},
    {"ProgMemMaxBtn", Kind::Button, "ProgMemBox", "Max", "Set Full Address Range", true, false,
     "OnClick=ProgMemMaxBtnClick"},
    {"DataMemBox", Kind::GroupBox, "", "Data Memory", "", true, false, ""},
    {"Label5", Kind::Label, "DataMemBox", "Start", "", true, false, ""},
    {"Label6", Kind::Label, "DataMemBox", "End", "", true, false, ""},
    {"DataStartMaskEdit", Kind::MaskEdit, "DataMemBox", "00", "", true, false, kHex},
    {"DataEndMaskEdit", Kind::MaskEdit, "DataMemBox", "00", "", true, false, kHex},
    {"DMFromFileCbx", Kind::CheckBox, "DataMemBox", "From File", "Get address from file", true, false, ""},
    {"DataMemBaxBtn", Kind::Button, "DataMemBox", "Max", "Set Full Address Range", true, false,
     "OnClick=DataMemBaxBtnClick"},
    {"ConfigBox", Kind::GroupBox, "", "Configuration Word", "", true, false, ""},
    {"ConfigMaskEdit", Kind::MaskEdit, "ConfigBox", "0000", "", true, false, kHex},
    {"ReadConfigBtn", Kind::Button, "ConfigBox", "R", "Read Configuration Word", true, false,
     "OnClick=ReadConfigBtnClick"},
    {"WriteConfigBtn", Kind::Button, "ConfigBox", "W", "Write Configuration Word", true, false,
     "OnClick=WriteConfigBtnClick"},
    {"BuildConfigBtn", Kind::Button, "ConfigBox", "B", "Build From Controls", true, false,
     "OnClick=BuildConfigBtnClick"},
    {"ExpandConfigBtn", Kind::Button, "ConfigBox", "E", "Expand To Controls", true, false,
     "OnClick=ExpandConfigBtnClick"},
    {"IDBox", Kind::GroupBox, "", "ID Code", "", true, false, ""},
    {"IDCodeMaskEdit", Kind::MaskEdit, "IDBox", "0000", "", true, false, kHex},
    {"ReadIDCodeBtn", Kind::Button, "IDBox", "R", "Read ID Code", true, false, "OnClick=ReadIDCodeBtnClick"},
    {"WriteIDCodeBtn", Kind::Button, "IDBox", "W", "Write ID Code", true, false, "OnClick=WriteIDCodeBtnClick"},
    {"OscalBox", Kind::GroupBox, "", "Osccal", "", true, false, ""},
    {"OscalMaskEdit", Kind::MaskEdit, "OscalBox", "00", "", true, false, kHex},
    {"OsCalReadBtn", Kind::Button, "OscalBox", "R", "Read Osccal", true, false, "OnClick=OsCalReadBtnClick"},
    {"WriteOscalBtn", Kind::Button, "OscalBox", "W", "Write Osccal", true, false, "OnClick=WriteOscalBtnClick"},
    {"TargetsBox", Kind::GroupBox, "", "Targets", "", true, false, ""},
    {"PrgMemTargetCbx", Kind::CheckBox, "TargetsBox", "Program Memory", "", true, false, ""},
    {"DataMemTargetCbx", Kind::CheckBox, "TargetsBox", "Data Memory", "", true, false, ""},
    {"IDCodeTargetCbx", Kind::CheckBox, "TargetsBox", "ID Code", "", true, false, ""},
    {"ConfigTargetCbx", Kind::CheckBox, "TargetsBox", "Configuration Word", "", true, false,
     "OnClick=ConfigTargetCbxClick"},
    {"ToDoBox", Kind::GroupBox, "", "To Do", "", true, false, ""},
    {"ToDoReadCbx", Kind::CheckBox, "ToDoBox", "Read", "", true, false, "OnClick=ToDoReadCbxClick"},
    {"ToDoReloadCbx", Kind::CheckBox, "ToDoBox", "File Reload", "", true, false, "OnClick=ToDoReloadCbxClick"},
    {"ToDoEraseCbx", Kind::CheckBox, "ToDoBox", "Erase", "", true, false, "OnClick=ToDoEraseCbxClick"},
    {"ToDoBlancCbx", Kind::CheckBox, "ToDoBox", "Blanc Check", "", true, false, "OnClick=ToDoBlancCbxClick"},
    {"ToDoWriteCbx", Kind::CheckBox, "ToDoBox", "Write", "", true, false, "OnClick=ToDoWriteCbxClick"},
    {"ToDoVerifyCbx", Kind::CheckBox, "ToDoBox", "Verify", "", true, false, "OnClick=ToDoVerifyCbxClick"},
    {"ToDoProtectCbx", Kind::CheckBox, "ToDoBox", "Protect", "", false, false, "OnClick=ToDoProtectCbxClick"},
    {"SilentCbx", Kind::CheckBox, "", "Silent Mode", "Do Not Show Info Messages", true, false, ""},
    {"StartBtn", Kind::Button, "", "Start", "", true, false, "OnClick=StartBtnClick"},
    {"StopBtn", Kind::Button, "", "Stop", "", false, false, "OnClick=StopBtnClick"},
    {"ContinueBtn", Kind::Button, "", "Continue", "", false, false, "OnClick=ContinueBtnClick"},
    {"AbortBtn", Kind::Button, "", "Abort", "", false, false, "OnClick=AbortBtnClick"},
    {"ProgressBar", Kind::ProgressBar, "", "", "", true, false, ""},
    {"MsgLabel", Kind::Label, "", "Ready", "", true, false, ""},
};

TEST_F(MainFormDefTest, ControlsCarryTheirCaptionsHintsStatesAndHandlers) {
  size_t controls = 0;
  // Counts only components that are controls. The total must equal the table's size, so a control
  // missing from the table fails here.
  for (const auto& c : form.Components()) controls += dynamic_cast<TControl*>(c.get()) != nullptr;
  EXPECT_EQ(controls, std::size(kControls));
  for (const ControlCase& k : kControls) {
    SCOPED_TRACE(k.name);
    const ControlDef* cd = DefOf(k.name);
    ASSERT_NE(cd, nullptr);
    auto& c = Get<TControl>(k.name);
    EXPECT_EQ(c.GetKind(), k.kind);
    // An empty parent string means the form itself. Otherwise the parent must be the component of
    // that name.
    EXPECT_EQ(c.Parent(), *k.parent ? form.FindComponent(k.parent) : &form);
    // For edits and combo boxes the caption column holds their Text. Every other control is
    // compared by Caption.
    if (auto* e = dynamic_cast<TEdit*>(&c))
      EXPECT_EQ(e->Text(), k.caption);
    else if (auto* cb = dynamic_cast<TComboBox*>(&c))
      EXPECT_EQ(cb->Text(), k.caption);
    else
      EXPECT_EQ(c.Caption(), k.caption);
    EXPECT_EQ(c.Hint(), k.hint);
    EXPECT_EQ(c.Enabled(), k.enabled);
    EXPECT_TRUE(c.Visible());
    // Only controls that cast to TCheckBox have their checked column compared. Each of them must
    // also allow the grayed state.
    if (auto* box = dynamic_cast<TCheckBox*>(&c)) {
      EXPECT_EQ(box->Checked(), k.checked);
      EXPECT_TRUE(box->AllowGrayed());
    }
    // Bindings come from the definition, not from the built control, and are formatted by the same
    // Events as the table's strings.
    EXPECT_EQ(Events(cd->events), k.events);
  }
}

TEST_F(MainFormDefTest, IcspHintHoldsTheDottedCapitalIAsOneByte) {
  const std::string& hint = form.ICSPRbtn->Hint();
  // 8 + 1 + 27 = 36 bytes. The escape must stay a single byte rather than turn into a multi-byte
  // sequence.
  ASSERT_EQ(hint.size(), std::string("Use In C").size() + 1 + std::string("rcuit Programming Connector").size());
  // Index 8 is the first byte after "Use In C". The cast to unsigned char keeps a high byte from
  // comparing as negative.
  EXPECT_EQ(static_cast<unsigned char>(hint[8]), 0xDDu);
}

TEST_F(MainFormDefTest, HexFieldsAreUpperCaseMasksOfTheirWidth) {
  struct Field {
    const char* name;
    const char* mask;
    int maxLength;
    const char* text;
  };
  // Four characters for the program addresses, the configuration word and the ID code; two for the
  // data addresses and Osccal. The blank character in each mask is '_'.
  const Field fields[] = {
      {"ProgStartMaskEdit", "AAAA;1;_", 4, "0000"}, {"ProgEndMaskEdit", "AAAA;1;_", 4, "0000"},
      {"DataStartMaskEdit", "AA;1;_", 2, "00"},     {"DataEndMaskEdit", "AA;1;_", 2, "00"},
      {"ConfigMaskEdit", "AAAA;1;_", 4, "0000"},    {"IDCodeMaskEdit", "AAAA;1;_", 4, "0000"},
      {"OscalMaskEdit", "AA;1;_", 2, "00"},
  };
  size_t masks = 0;
  // Counting mask edits by kind ensures that none exists outside this table.
  for (const auto& c : form.Components()) masks += c->GetKind() == Kind::MaskEdit;
  EXPECT_EQ(masks, std::size(fields));
  for (const Field& f : fields) {
    SCOPED_TRACE(f.name);
    auto& e = Get<TMaskEdit>(f.name);
    EXPECT_EQ(e.EditMask(), f.mask);
    // MaskLength and MaxLength must both equal the number of mask characters, so typed text can
    // never outgrow the mask.
    EXPECT_EQ(e.MaskLength(), f.maxLength);
    EXPECT_EQ(e.MaxLength(), f.maxLength);
    EXPECT_EQ(e.CharCase(), TEditCharCase::ecUppercase);
    EXPECT_EQ(e.BlankChar(), '_');
    EXPECT_EQ(e.Text(), f.text);
  }
}

TEST_F(MainFormDefTest, ListsAreEmptyDropDownsAndTheOtherControlsHaveTheirSettings) {
  for (const char* name : {"DeviceComboBox", "ProtectComboBox", "OscBox"}) {
    SCOPED_TRACE(name);
    auto& cb = Get<TComboBox>(name);
    // csDropDown lets text be typed as well as picked. With no items, ItemIndex -1 (nothing
    // selected) is the only consistent value.
    EXPECT_EQ(cb.Style(), TComboBoxStyle::csDropDown);
    EXPECT_EQ(cb.Items.Count(), 0);
    EXPECT_EQ(cb.ItemIndex(), -1);
  }
  const TUpDown& ud = *form.PMProtectUpDown;
  EXPECT_EQ(ud.Orientation(), TUDOrientation::udHorizontal);
  EXPECT_EQ(ud.Min(), 0);
  EXPECT_EQ(ud.Max(), 3);
  EXPECT_EQ(ud.Position(), 1);
  EXPECT_EQ(ud.Increment(), 1);

  const TProgressBar& bar = *form.ProgressBar;
  EXPECT_TRUE(bar.Smooth());
  EXPECT_EQ(bar.Min(), 0);
  EXPECT_EQ(bar.Max(), 100);
  EXPECT_EQ(bar.Step(), 1);
  EXPECT_EQ(bar.Position(), 0);
  EXPECT_FALSE(bar.BarShowText());

  // The timer starts disabled with a 1 ms interval, so it fires only once some code enables it.
  EXPECT_FALSE(form.DelayTimer->Enabled());
  EXPECT_EQ(form.DelayTimer->Interval(), 1u);
  EXPECT_EQ(Events(DefOf("DelayTimer")->events), "OnTimer=DelayTimerTimer");

  const TApplicationProperties& ap = *form.ApplicationProperties1;
  EXPECT_TRUE(ap.CaptureExceptions());
  EXPECT_TRUE(ap.ShowHint());
  EXPECT_EQ(ap.HintPause(), 500);
  EXPECT_EQ(ap.HintHidePause(), 2500);
  EXPECT_TRUE(ap.HintShortCuts());
  EXPECT_EQ(ap.HintColor(), 0x3FFFFFu);
}

TEST_F(MainFormDefTest, FileDialogsHaveTheirTitlesFiltersAndOptions) {
  const TOpenDialog& open = *form.OpenDialog1;
  EXPECT_EQ(open.Title(), "Open existing file");
  // Three description|pattern pairs give three filters; Project Files is the second.
  EXPECT_EQ(open.Filter(), "Hex Files|*.hex|Project Files|*.hexprj|All Files|*");
  EXPECT_EQ(open.Filters().size(), 3u);
  EXPECT_EQ(open.FilterIndex(), 0);
  // A name that does not exist is not accepted.
  EXPECT_EQ(open.Options(), ofFileMustExist | ofEnableSizing | ofViewDetail);
  EXPECT_TRUE(open.DefaultExt().empty());
  EXPECT_TRUE(open.FileName().empty());

  const TSaveDialog& save = *form.SaveDialog1;
  EXPECT_EQ(save.Title(), "Save file as");
  // Two filters with no project entry, and the catch-all pattern here is "*.*", where the open
  // dialog uses "*".
  EXPECT_EQ(save.Filter(), "Hex Files|*.hex|All Files|*.*");
  EXPECT_EQ(save.Filters().size(), 2u);
  EXPECT_EQ(save.FilterIndex(), 0);
  EXPECT_EQ(save.Options(), 0u) << "no question before an existing file is replaced";
  EXPECT_TRUE(save.DefaultExt().empty());
}

// ---- the menu bar ------------------------------------------------------------

TEST_F(MainFormDefTest, MenuBarHasItsEntriesInOrderWithSeparatorsAndGreyedItems) {
  struct Entry {
    const char* name;
    const char* caption;
    bool enabled;
    const char* onClick;  // empty: none
  };
  // Each top item's entries in display order. A caption of "-" marks a separator, which has no
  // handler. AboutMenuItem maps to an empty list.
  const std::map<std::string, std::vector<Entry>> menus = {
      {"FileMenuItem",
       {{"FileOpenMenuItem", "Load", true, "FileOpenMenuItemClick"},
        {"ReLoadMenuItem", "Reload", false, "ReLoadMenuItemClick"},
        {"FileSaveMenuItem", "Save", true, "FileSaveMenuItemClick"},
        {"MenuItem2", "-", true, ""},
        {"LoadOscalMenuItem", "Load Osccal", true, "LoadOscalMenuItemClick"},
        {"SaveOscalMenuItem", "Save Osccal", true, "SaveOscalMenuItemClick"},
        {"MenuItem1", "-", true, ""},
        {"FileQuitMenuItem", "Quit", true, "FileQuitMenuItemClick"}}},
      {"ProjectMenuItem",
       {{"ProjectLoadMenuItem", "Load", true, "ProjectLoadMenuItemClick"},
        {"SaveProjectAsMenuItem", "Save As", false, "SaveProjectAsMenuItemClick"}}},
      {"ViewMenuItem",
       {{"ViewProgramMemoryMenuItem", "Program Memory", true, "ViewProgramMemoryMenuItemClick"},
        {"ViewDataMemoryMenuItem", "Data Memory", true, "ViewDataMemoryMenuItemClick"}}},
      {"ActionMenuItem",
       {{"ActionErasePicMenuItem", "Erase Flash", true, "ActionErasePicMenuItemClick"},
        {"WriteConfigTestMenuItem", "Write Config (Test)", true, "WriteConfigTestMenuItemClick"},
        {"MenuItem3", "-", true, ""},
        {"ActionProtectMenuItem", "Protect All", true, "ActionProtectMenuItemClick"}}},
      {"SystemMenuItem",
       {{"SystemSelectPortMenuItem", "Select Port", true, "SystemSelectPortMenuItemClick"},
        {"SystemInitPortMenuItem", "Init Port", true, "SystemInitPortMenuItemClick"},
        {"SystemReleasePortMenuItem", "Release Port", true, "SystemReleasePortMenuItemClick"},
        {"MenuItem4", "-", true, ""},
        {"SystemCommPadMenuItem", "Comm Pad", true, "SystemCommPadMenuItemClick"}}},
      {"AboutMenuItem", {}},
  };
  // The bar's order and captions. menus is a map, so the order comes from this vector alone.
  const std::vector<std::pair<std::string, std::string>> bar = {
      {"FileMenuItem", "File"},     {"ProjectMenuItem", "Project"}, {"ViewMenuItem", "View"},
      {"ActionMenuItem", "Action"}, {"SystemMenuItem", "System"},   {"AboutMenuItem", "About"}};

  const TMainMenu& menu = *form.MainMenu;
  // ASSERT stops the test here, because the loop below indexes bar by position.
  ASSERT_EQ(menu.Items.Count(), static_cast<int>(bar.size()));
  for (int i = 0; i < menu.Items.Count(); ++i) {
    const TMenuItem& top = *menu.Items[i];
    SCOPED_TRACE(top.Name());
    EXPECT_EQ(top.Name(), bar[i].first);
    EXPECT_EQ(top.Caption(), bar[i].second);
    EXPECT_TRUE(top.Enabled());
    EXPECT_TRUE(top.Visible());
    // at() throws for a top item whose name is not a key of menus; the name check just above would
    // report the same mismatch.
    const std::vector<Entry>& entries = menus.at(top.Name());
    ASSERT_EQ(top.Items.Count(), static_cast<int>(entries.size()));
    for (int k = 0; k < top.Items.Count(); ++k) {
      const TMenuItem& item = *top.Items[k];
      const Entry& e = entries[static_cast<size_t>(k)];
      SCOPED_TRACE(e.name);
      EXPECT_EQ(item.Name(), e.name);
      EXPECT_EQ(item.Caption(), e.caption);
      // A separator is exactly an item whose caption is "-", checked in both directions.
      EXPECT_EQ(item.IsSeparator(), std::string(e.caption) == "-");
      EXPECT_EQ(item.Enabled(), e.enabled);
      EXPECT_TRUE(item.Visible());
      // No entry opens a further submenu: the menus are one level deep.
      EXPECT_EQ(item.Items.Count(), 0);
      EXPECT_EQ(Events(DefOf(e.name)->events), *e.onClick ? std::string("OnClick=") + e.onClick : "");
    }
  }
  // About is clicked on the bar itself: it has a handler and nothing to open.
  EXPECT_EQ(Events(DefOf("AboutMenuItem")->events), "OnClick=AboutMenuItemClick");
  // The other top items only open their submenus and carry no handler of their own.
  for (const char* name : {"FileMenuItem", "ProjectMenuItem", "ViewMenuItem", "ActionMenuItem", "SystemMenuItem"})
    EXPECT_EQ(Events(DefOf(name)->events), "") << name;
}

// ---- layout ------------------------------------------------------------------

// A group's title and frame take this much of it; its children are placed
// inside the rest (as the Qt widgetset lays group boxes out at its default font).
constexpr int kGroupTitle = 20, kGroupFrame = 3;

// Usable area of a container, in its own coordinates. A group box loses its frame on both sides,
// plus its title and bottom frame: a 200 by 100 box gives 194 by 77. Any other container gives its
// full client area.
Rect InsideOf(const TWinControl& w) {
  if (w.GetKind() == Kind::GroupBox)
    return {0, 0, w.ClientWidth() - 2 * kGroupFrame, w.ClientHeight() - kGroupTitle - kGroupFrame};
  return {0, 0, w.ClientWidth(), w.ClientHeight()};
}

// Two rectangles overlap when, on both axes, each starts before the other ends. Edges that only
// touch, one ending at x=50 and the next starting at 50, do not count.
bool Overlap(const TControl& a, const TControl& b) {
  return a.Left() < b.Left() + b.Width() && b.Left() < a.Left() + a.Width() && a.Top() < b.Top() + b.Height() &&
         b.Top() < a.Top() + a.Height();
}

TEST_F(MainFormDefTest, EveryControlLiesInsideItsParentAndOverlapsNoSibling) {
  // The form comes first, then every windowed component. Each control is therefore checked against
  // the container whose Controls() lists it.
  std::vector<const TWinControl*> containers = {&form};
  for (const auto& c : form.Components())
    if (auto* w = dynamic_cast<const TWinControl*>(c.get())) containers.push_back(w);
  size_t placed = 0;
  for (const TWinControl* parent : containers) {
    const Rect in = InsideOf(*parent);
    const auto& kids = parent->Controls();
    for (size_t i = 0; i < kids.size(); ++i) {
      const TControl& k = *kids[i];
      SCOPED_TRACE(k.Name());
      // Each child is counted as it is checked. Comparing the total with the table's size at the
      // end shows that every control appears in exactly one container.
      ++placed;
      EXPECT_GT(k.Width(), 0);
      EXPECT_GT(k.Height(), 0);
      EXPECT_GE(k.Left(), in.left);
      EXPECT_GE(k.Top(), in.top);
      EXPECT_LE(k.Left() + k.Width(), in.left + in.width);
      EXPECT_LE(k.Top() + k.Height(), in.top + in.height);
      // Only siblings are compared, each pair once. Controls in different containers are not
      // tested against each other.
      for (size_t j = i + 1; j < kids.size(); ++j) EXPECT_FALSE(Overlap(k, *kids[j])) << "and " << kids[j]->Name();
    }
  }
  EXPECT_EQ(placed, std::size(kControls)) << "every control has a place";
}

TEST_F(MainFormDefTest, ColumnsOfBoxesLineUpAndStepEvenly) {
  // Within each group, the boxes of a column share their left edge and follow
  // one another at one pitch, so their captions line up.
  for (const char* group : {"ConfigOptBox", "TargetsBox", "ToDoBox"}) {
    SCOPED_TRACE(group);
    std::vector<const TControl*> boxes;
    for (const TControl* k : Get<TGroupBox>(group).Controls())
      if (k->GetKind() == Kind::CheckBox) boxes.push_back(k);
    // At least four boxes, so the uniform pitch is checked across several gaps, not just one.
    ASSERT_GE(boxes.size(), 4u);
    const int pitch = boxes[1]->Top() - boxes[0]->Top();
    // A pitch no smaller than a box's height keeps consecutive boxes from overlapping.
    EXPECT_GE(pitch, boxes[0]->Height());
    for (size_t i = 1; i < boxes.size(); ++i) {
      EXPECT_EQ(boxes[i]->Left(), boxes[0]->Left()) << boxes[i]->Name();
      EXPECT_EQ(boxes[i]->Top() - boxes[i - 1]->Top(), pitch) << boxes[i]->Name();
    }
  }
  // Silent Mode sits under Targets, its box in line with the target boxes.
  const TControl& silent = *form.SilentCbx;
  const TGroupBox& targets = *form.TargetsBox;
  // The silent box lies on the form while the target boxes lie inside the group, so the group's
  // left edge and frame are added. A group at 300 with a box at 8 puts silent at 311.
  EXPECT_EQ(silent.Left(), targets.Left() + kGroupFrame + form.PrgMemTargetCbx->Left());
  EXPECT_GE(silent.Top(), targets.Top() + targets.Height());
  // The two address ranges are laid out alike.
  const std::pair<const char*, const char*> alike[] = {{"Label3", "Label5"},
                                                       {"Label4", "Label6"},
                                                       {"ProgStartMaskEdit", "DataStartMaskEdit"},
                                                       {"ProgEndMaskEdit", "DataEndMaskEdit"},
                                                       {"PMFromFileCbx", "DMFromFileCbx"},
                                                       {"ProgMemMaxBtn", "DataMemBaxBtn"}};
  // Each pair is compared in coordinates relative to its own group, so both groups show the same
  // inner layout wherever the groups themselves sit.
  for (const auto& [p, d] : alike) {
    EXPECT_EQ(Get<TControl>(p).Left(), Get<TControl>(d).Left()) << p << " / " << d;
    EXPECT_EQ(Get<TControl>(p).Top(), Get<TControl>(d).Top()) << p << " / " << d;
  }
}

// ---- the window as the program has just made it -------------------------------

TEST_F(ProgramTest, RightAfterStartUpNothingLoadedIsOfferedAndTheStatusIsReady) {
  // Main() is the window the program built itself, unlike MainFormDefTest's form, so these checks
  // see whatever its start-up left in place.
  TMainForm& m = Main();
  EXPECT_EQ(m.Caption(), "Tovik");
  // Both items are greyed in the definition, and they are still greyed once start-up has finished.
  EXPECT_FALSE(m.ReLoadMenuItem->Enabled());
  EXPECT_FALSE(m.SaveProjectAsMenuItem->Enabled());
  EXPECT_TRUE(m.StartBtn->Enabled());
  EXPECT_FALSE(m.StopBtn->Enabled());
  EXPECT_FALSE(m.ContinueBtn->Enabled());
  EXPECT_FALSE(m.AbortBtn->Enabled());
  // Protect also stays disabled after start-up, as in its definition.
  EXPECT_FALSE(m.ToDoProtectCbx->Enabled());
  EXPECT_EQ(m.MsgLabel->Caption(), "Ready");
  EXPECT_EQ(m.AboutMenuItem->Items.Count(), 0);
  EXPECT_TRUE(m.FixedSize());
  EXPECT_EQ(m.ClientWidth(), 575);
  EXPECT_EQ(m.ClientHeight(), 486);
}

}  // namespace
