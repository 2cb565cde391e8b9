// The Comm Pad: an address and a data field, the data bits as a row of eight
// clickable labels, and one button per register command.
#include "forms/Definitions.h"

namespace forms {

using namespace platform;

FormDef CommsFormDef() {
  FormDef f;
  f.className = "TCommsForm";
  f.caption = "CommsForm";
  f.borderStyle = TBorderStyle::bsSingle;
  f.position = TPosition::poDesigned;
  f.left = 739;
  f.top = 520;
  f.clientWidth = 109;
  f.clientHeight = 156;
  f.minWidth = f.maxWidth = 109;
  f.minHeight = f.maxHeight = 156;
  f.showHint = false;  // the buttons' hints are kept but not shown
  f.events = {{"OnCreate", "CommsFormCreate"}, {"OnShow", "CommsFormShow"}, {"OnClose", "CommsFormClose"}};

  // Both fields: two hexadecimal digits, upper case, the shared key filters.
  auto hexField = [](const char* name, Rect r, const char* tabOrder, const char* onChange) {
    return ControlDef{
        Kind::MaskEdit,
        name,
        "",
        r,
        {{"EditMask", "AA;1;_"},
         {"MaxLength", "2"},
         {"CharCase", "ecUppercase"},
         {"Text", "00"},
         {"TabOrder", tabOrder}},
        {{"OnChange", onChange}, {"OnKeyDown", "AddressEditKeyDown"}, {"OnKeyPress", "AddressEditKeyPress"}}};
  };
  // Bit 7 on the left; the wider step between bit 4 and bit 3 splits the nibbles.
  auto bit = [](const char* name, int left, int width) {
    return ControlDef{Kind::Label, name, "", {left, 71, width, 17}, {{"Caption", "0"}}, {{"OnClick", "Bit7LblClick"}}};
  };
  auto button = [](const char* name, Rect r, const char* caption, const char* hint, const char* onClick) {
    return ControlDef{Kind::SpeedButton, name, "", r, {{"Caption", caption}, {"Hint", hint}}, {{"OnClick", onClick}}};
  };

  f.controls = {
      {Kind::Label, "AddressLbl", "", {9, 13, 41, 17}, {{"Caption", "Adr"}}, {{"OnClick", "AddressLbl1Click"}}},
      hexField("AddressEdit", {64, 8, 32, 23}, "9", "AddressEditChange"),
      {Kind::Label, "DataLbl", "", {9, 38, 41, 17}, {{"Caption", "Data  >"}}, {{"OnClick", "DataLblClick"}}},
      hexField("DataEdit", {64, 32, 32, 23}, "8", "DataEditChange"),
      {Kind::Bevel, "Bevel1", "", {9, 64, 89, 24}, {}, {}},
      bit("Bit7Lbl", 19, 9),
      bit("Bit6Lbl", 27, 10),
      bit("Bit5Lbl", 35, 8),
      bit("Bit4Lbl", 43, 8),
      bit("Bit3Lbl", 59, 9),
      bit("Bit2Lbl", 67, 9),
      bit("Bit1Lbl", 75, 8),
      bit("Bit0Lbl", 83, 8),
      button("ReadBtn", {7, 96, 23, 22}, "R", "Read", "ReadBtnClick"),
      button("ReadNextBtn", {32, 96, 35, 22}, "R+", "Read Next", "ReadNextBtnClick"),
      button("ReadPrevBtn", {65, 96, 35, 22}, "R-", "Read Previous", "ReadPrevBtnClick"),
      button("WriteBtn", {7, 124, 23, 22}, "W", "Write", "WriteBtnClick"),
      button("OrBtn", {32, 124, 35, 22}, "Or", "Or", "OrBtnClick"),
      button("AndBtn", {65, 124, 35, 22}, "And", "And", "AndBtnClick"),
  };
  return f;
}

}  // namespace forms
