// The port selection dialog: one entry field for the serial device path.
#include "forms/Definitions.h"

namespace forms {

using namespace platform;

FormDef ComSelectDlgDef() {
  FormDef f;
  f.className = "TComSelectDlg";
  f.caption = "Select Communication Port";
  f.borderStyle = TBorderStyle::bsDialog;
  f.position = TPosition::poScreenCenter;
  f.clientWidth = 343;
  f.clientHeight = 105;
  f.icon = ProgramIcon();
  // Neither button answers Enter or Escape: the path is confirmed by a click only.
  f.controls = {
      {Kind::Bevel, "Bevel1", "", {8, 8, 330, 56}, {{"Shape", "bsFrame"}}, {}},
      {Kind::Edit, "ComNameEdit", "", {24, 24, 296, 23}, {{"Text", "/dev/ttyS0"}, {"TabOrder", "2"}}, {}},
      {Kind::Button, "OkBtn", "", {160, 72, 75, 25}, {{"Caption", "Ok"}, {"ModalResult", "1"}, {"TabOrder", "0"}}, {}},
      {Kind::Button,
       "CancelBtn",
       "",
       {248, 72, 75, 25},
       {{"Caption", "Cancel"}, {"ModalResult", "2"}, {"TabOrder", "1"}},
       {}},
  };
  return f;
}

}  // namespace forms
