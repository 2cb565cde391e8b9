// The data memory window: an address panel over the 17 x 17 grid that holds
// the data EEPROM image (256 bytes, 16 to a row).
#include "forms/Definitions.h"

namespace forms {

platform::FormDef DataMemFormDef() {
  using platform::Kind;
  platform::FormDef f;
  f.className = "TDataMemForm";
  f.caption = "E2R Data Memory";
  f.clientWidth = 615;
  f.clientHeight = 268;
  // The window can be resized between 335 x 120 and 650 x 500, and the alClient grid fills
  // whatever space the panel leaves below it.
  f.minWidth = 335;
  f.minHeight = 120;
  f.maxWidth = 650;
  f.maxHeight = 500;
  f.icon = ProgramIcon();
  // These four handler names must match the ones the data memory form class publishes, or the
  // events are not connected.
  f.events = {{"OnCreate", "DataMemFormCreate"},
              {"OnShow", "DataMemFormShow"},
              {"OnActivate", "DataMemFormActivate"},
              {"OnClose", "DataMemFormClose"}};
  // Panel1 is aligned to the top and is 50 pixels high, and AdrLabel, the entry field and both
  // buttons name it as their parent. The grid has 17 columns and 17 rows, each with one fixed
  // header, which leaves 16 x 16 = 256 cells, one per data byte. The entry field takes two
  // upper-case hexadecimal digits, using the same mask as the Comm Pad fields.
  f.controls = {
      {Kind::Panel, "Panel1", "", {0, 0, 615, 50}, {{"Align", "alTop"}, {"Caption", ""}}, {}},
      {Kind::Label, "AdrLabel", "Panel1", {21, 16, 16, 17}, {{"Caption", "00"}}, {}},
      {Kind::MaskEdit,
       "DataE2RMaskEdit",
       "Panel1",
       {56, 12, 33, 23},
       {{"EditMask", "AA;1;_"}, {"CharCase", "ecUppercase"}, {"MaxLength", "2"}, {"Text", "00"}},
       {{"OnKeyDown", "MaskEdit1KeyDown"}, {"OnKeyPress", "MaskEdit1KeyPress"}}},
      {Kind::Button, "ApplyBtn", "Panel1", {128, 12, 75, 25}, {{"Caption", "Change"}}, {{"OnClick", "ApplyBtnClick"}}},
      {Kind::Button, "FillBtn", "Panel1", {220, 12, 75, 25}, {{"Caption", "Fill"}}, {{"OnClick", "FillBtnClick"}}},
      // No goEditing: the cells are changed through the panel only.
      {Kind::StringGrid,
       "DMemEditSG",
       "",
       {0, 50, 615, 218},
       {{"Align", "alClient"},
        {"Color", "clWhite"},
        {"ColCount", "17"},
        {"RowCount", "17"},
        {"FixedCols", "1"},
        {"FixedRows", "1"},
        {"DefaultColWidth", "35"},
        {"DefaultRowHeight", "24"},
        {"Options", "goFixedVertLine,goFixedHorzLine,goVertLine,goHorzLine,goRangeSelect,goSmoothScroll"}},
       {{"OnSelectCell", "DMemEditSGSelectCell"}}},
  };
  return f;
}

}  // namespace forms
