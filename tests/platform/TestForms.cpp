/*
 * Gives the two test form classes their published members and registers one layout definition for
 * each. Publish binds each member pointer and handler method under its own name with FORM_FIELD
 * and FORM_HANDLER. RegisterTestForms builds FormDef records whose controls, parents, menu and
 * events refer to those same strings, so a name in a definition must match one published here.
 * PlatformTest::SetUp calls RegisterTestForms before Application().Initialize, and forms are
 * created only after that.
 */
#include "TestForms.h"

namespace tt {

// All 22 control pointers declared in the header are listed, and all 18 handlers.
void TTestForm::Publish(FormClass<TTestForm>& c) {
  FORM_FIELD(c, TTestForm, Group);
  FORM_FIELD(c, TTestForm, GroupBtn);
  FORM_FIELD(c, TTestForm, Box);
  FORM_FIELD(c, TTestForm, ZifRbtn);
  FORM_FIELD(c, TTestForm, IcspRbtn);
  FORM_FIELD(c, TTestForm, Combo);
  FORM_FIELD(c, TTestForm, Mask4);
  FORM_FIELD(c, TTestForm, Mask2);
  FORM_FIELD(c, TTestForm, Edit);
  FORM_FIELD(c, TTestForm, Grid);
  FORM_FIELD(c, TTestForm, Bar);
  FORM_FIELD(c, TTestForm, UpDown);
  FORM_FIELD(c, TTestForm, Timer);
  FORM_FIELD(c, TTestForm, ThrowBtn);
  FORM_FIELD(c, TTestForm, Lbl);
  FORM_FIELD(c, TTestForm, MainMenu);
  FORM_FIELD(c, TTestForm, FileItem);
  FORM_FIELD(c, TTestForm, QuitItem);
  FORM_FIELD(c, TTestForm, GreyItem);
  FORM_FIELD(c, TTestForm, AboutItem);
  FORM_FIELD(c, TTestForm, OpenDlg);
  FORM_FIELD(c, TTestForm, SaveDlg);
  // The handler names published here are the strings the definitions' event pairs point at; for
  // example, OnCreate maps to "FormCreate".
  FORM_HANDLER(c, TTestForm, FormCreate);
  FORM_HANDLER(c, TTestForm, FormShow);
  FORM_HANDLER(c, TTestForm, FormActivate);
  FORM_HANDLER(c, TTestForm, FormCloseQuery);
  FORM_HANDLER(c, TTestForm, FormClose);
  FORM_HANDLER(c, TTestForm, BoxClick);
  FORM_HANDLER(c, TTestForm, RadioClick);
  FORM_HANDLER(c, TTestForm, ComboChange);
  FORM_HANDLER(c, TTestForm, MaskChange);
  FORM_HANDLER(c, TTestForm, HexKeyDown);
  FORM_HANDLER(c, TTestForm, HexKeyPress);
  FORM_HANDLER(c, TTestForm, GridSelectCell);
  FORM_HANDLER(c, TTestForm, UpDownClick);
  FORM_HANDLER(c, TTestForm, TimerTimer);
  FORM_HANDLER(c, TTestForm, ThrowBtnClick);
  FORM_HANDLER(c, TTestForm, GroupBtnClick);
  FORM_HANDLER(c, TTestForm, QuitItemClick);
  FORM_HANDLER(c, TTestForm, AboutItemClick);
}

// Three controls and three handlers, matching the names used in the dialog definition below.
void TDlgForm::Publish(FormClass<TDlgForm>& c) {
  FORM_FIELD(c, TDlgForm, OkBtn);
  FORM_FIELD(c, TDlgForm, CancelBtn);
  FORM_FIELD(c, TDlgForm, NameEdit);
  FORM_HANDLER(c, TDlgForm, DlgCloseQuery);
  FORM_HANDLER(c, TDlgForm, DlgClose);
  FORM_HANDLER(c, TDlgForm, OkBtnClick);
}

// `cancelButton` affects only CancelBtn's "Cancel" property: true writes "1", false writes "0".
// Everything else is the same on each call.
void RegisterTestForms(bool cancelButton) {
  FormDef f;
  f.className = "TTestForm";
  f.caption = "Test";
  f.borderStyle = TBorderStyle::bsSingle;
  // The main form is placed by left/top. The dialog sets a position of poScreenCenter instead.
  f.left = 359;
  f.top = 200;
  f.clientWidth = 575;
  f.clientHeight = 486;
  // Names the "MainMenu" entry of the controls list; that entry's own parent is "" (the form).
  f.menu = "MainMenu";
  f.events = {{"OnCreate", "FormCreate"},
              {"OnShow", "FormShow"},
              {"OnActivate", "FormActivate"},
              {"OnCloseQuery", "FormCloseQuery"},
              {"OnClose", "FormClose"}};
  // Shared by the OnKeyDown entries of both Mask4 and Mask2, so both fields use one filter.
  const std::string hex = "HexKeyDown";
  // Each entry holds a kind, a name, a parent name ("" for the form), a rectangle, string
  // properties and event pairs. Nesting comes from parent names: GroupBtn and the radio buttons
  // sit in Group, and QuitItem sits in FileItem, which sits in MainMenu. The Timer, menu and
  // dialog entries have an empty rectangle. Booleans are written as "1"/"0". The grid has 17
  // columns and 513 rows with one fixed of each, which leaves 16 × 512 data cells. GreyItem is
  // disabled and shares AboutItemClick.
  f.controls = {
      {Kind::GroupBox, "Group", "", {8, 8, 200, 100}, {{"Caption", "Device"}}, {}},
      {Kind::Button, "GroupBtn", "Group", {8, 20, 75, 25}, {{"Caption", "In"}}, {{"OnClick", "GroupBtnClick"}}},
      {Kind::RadioButton,
       "ZifRbtn",
       "Group",
       {8, 50, 60, 20},
       {{"Caption", "Zif"}, {"Checked", "1"}},
       {{"OnClick", "RadioClick"}}},
      {Kind::RadioButton, "IcspRbtn", "Group", {80, 50, 60, 20}, {{"Caption", "ICSP"}}, {{"OnClick", "RadioClick"}}},
      {Kind::CheckBox,
       "Box",
       "",
       {8, 120, 200, 20},
       {{"Caption", "Program Memory Write Enable"}, {"AllowGrayed", "1"}},
       {{"OnClick", "BoxClick"}}},
      {Kind::ComboBox,
       "Combo",
       "",
       {8, 150, 120, 23},
       {{"Items", "16f628\n16f628a\n16f84a"}},
       {{"OnChange", "ComboChange"}}},
      {Kind::MaskEdit,
       "Mask4",
       "",
       {8, 180, 40, 23},
       {{"EditMask", "AAAA;1;_"}, {"CharCase", "ecUppercase"}, {"MaxLength", "4"}, {"Text", "0000"}},
       {{"OnChange", "MaskChange"}, {"OnKeyDown", hex}, {"OnKeyPress", "HexKeyPress"}}},
      {Kind::MaskEdit,
       "Mask2",
       "",
       {60, 180, 33, 23},
       {{"EditMask", "AA;1;_"}, {"CharCase", "ecUppercase"}, {"Text", "00"}},
       {{"OnKeyDown", hex}, {"OnKeyPress", "HexKeyPress"}}},
      {Kind::Edit, "Edit", "", {100, 180, 296, 23}, {{"Text", "/dev/ttyS0"}}, {}},
      {Kind::StringGrid,
       "Grid",
       "",
       {0, 220, 575, 200},
       {{"ColCount", "17"},
        {"RowCount", "513"},
        {"DefaultColWidth", "50"},
        {"DefaultRowHeight", "24"},
        {"FixedCols", "1"},
        {"FixedRows", "1"}},
       {{"OnSelectCell", "GridSelectCell"}}},
      {Kind::ProgressBar, "Bar", "", {0, 430, 575, 20}, {{"Min", "0"}, {"Max", "100"}, {"Step", "1"}}, {}},
      {Kind::UpDown,
       "UpDown",
       "",
       {220, 120, 30, 20},
       {{"Min", "0"}, {"Max", "3"}, {"Position", "1"}, {"Orientation", "udHorizontal"}},
       {{"OnClick", "UpDownClick"}}},
      {Kind::Timer, "Timer", "", {}, {{"Enabled", "0"}, {"Interval", "20"}}, {{"OnTimer", "TimerTimer"}}},
      {Kind::Button, "ThrowBtn", "", {300, 120, 75, 25}, {{"Caption", "Throw"}}, {{"OnClick", "ThrowBtnClick"}}},
      {Kind::Label, "Lbl", "", {300, 150, 60, 17}, {{"Caption", "Ready"}}, {}},
      {Kind::MainMenu, "MainMenu", "", {}, {}, {}},
      {Kind::MenuItem, "FileItem", "MainMenu", {}, {{"Caption", "File"}}, {}},
      {Kind::MenuItem, "QuitItem", "FileItem", {}, {{"Caption", "Quit"}}, {{"OnClick", "QuitItemClick"}}},
      {Kind::MenuItem,
       "GreyItem",
       "FileItem",
       {},
       {{"Caption", "Reload"}, {"Enabled", "0"}},
       {{"OnClick", "AboutItemClick"}}},
      {Kind::MenuItem, "AboutItem", "MainMenu", {}, {{"Caption", "About"}}, {{"OnClick", "AboutItemClick"}}},
      {Kind::OpenDialog,
       "OpenDlg",
       "",
       {},
       {{"Title", "Open existing file"},
        {"Filter", "Hex Files|*.hex|Project Files|*.hexprj|All Files|*"},
        {"FilterIndex", "0"},
        {"Options", "ofFileMustExist, ofEnableSizing, ofViewDetail"}},
       {}},
      {Kind::SaveDialog,
       "SaveDlg",
       "",
       {},
       {{"Title", "Save file as"}, {"Filter", "Hex Files|*.hex|All Files|*.*"}},
       {}},
  };
  // Registered under className "TTestForm", which is the same as TTestForm::kClassName.
  FormRegistry::Register(f);

  FormDef d;
  d.className = "TDlgForm";
  d.caption = "Erase Options";
  // The dialog has no left/top; it uses bsDialog with screen centering.
  d.borderStyle = TBorderStyle::bsDialog;
  d.position = TPosition::poScreenCenter;
  d.clientWidth = 354;
  d.clientHeight = 124;
  d.events = {{"OnCloseQuery", "DlgCloseQuery"}, {"OnClose", "DlgClose"}};
  // OK and Cancel carry different ModalResult strings. OkBtn also logs through OkBtnClick, while
  // CancelBtn has no handler.
  d.controls = {
      {Kind::Edit, "NameEdit", "", {24, 24, 296, 23}, {}, {}},
      {Kind::Button,
       "OkBtn",
       "",
       {160, 88, 75, 25},
       {{"Caption", "OK"}, {"ModalResult", "1"}},
       {{"OnClick", "OkBtnClick"}}},
      {Kind::Button,
       "CancelBtn",
       "",
       {250, 88, 75, 25},
       {{"Caption", "Cancel"}, {"ModalResult", "2"}, {"Cancel", cancelButton ? "1" : "0"}},
       {}},
  };
  // Both definitions are now registered; calling this again registers both once more.
  FormRegistry::Register(d);
}

}  // namespace tt
