// The erase options dialog: what a bulk erase of the parts with factory
// calibration data puts back afterwards.
#include "forms/Definitions.h"

namespace forms {

using namespace platform;

// Builds the dialog as plain data: a fixed-border, desktop-centred 354 x 124 client area holding
// two check boxes and two buttons, with no form-level event handlers.
FormDef EraseOptionsFormDef() {
  FormDef f;
  f.className = "TEraseOptionsForm";
  f.caption = "Erase Options";
  f.borderStyle = TBorderStyle::bsSingle;
  f.position = TPosition::poDesktopCenter;
  f.clientWidth = 354;
  f.clientHeight = 124;
  f.icon = ProgramIcon();
  // Every box starts unchecked with AutoSize and AllowGrayed set and carries no events; only name,
  // rectangle, caption and tab order differ between the two.
  auto box = [](const char* name, Rect r, const char* caption, const char* tabOrder) {
    return ControlDef{
        Kind::CheckBox,
        name,
        "",
        r,
        {{"Caption", caption}, {"AutoSize", "1"}, {"AllowGrayed", "1"}, {"Checked", "0"}, {"TabOrder", tabOrder}},
        {}};
  };
  // Tab order runs Cancel (0), OK (1), then the two boxes (2, 3). OK closes with modal result 1,
  // Cancel with 2, and Cancel's Cancel property also lets Escape close the dialog.
  f.controls = {
      box("BGBitsCbx", {23, 26, 302, 20}, "Restore Bandgap Bits in Configuration Word", "2"),
      box("RestoreOscalCbx", {23, 51, 305, 20}, "Restore Oscal Value", "3"),
      {Kind::Button, "OkBtn", "", {160, 88, 75, 25}, {{"Caption", "OK"}, {"ModalResult", "1"}, {"TabOrder", "1"}}, {}},
      {Kind::Button,
       "CancelBtn",
       "",
       {250, 88, 75, 25},
       {{"Caption", "Cancel"}, {"ModalResult", "2"}, {"Cancel", "1"}, {"TabOrder", "0"}},
       {}},
  };
  return f;
}

}  // namespace forms
