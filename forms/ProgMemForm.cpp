// The program memory window: an address panel over the 17 x 513 grid that
// holds the program image (8192 words, 16 to a row).
#include "forms/Definitions.h"

namespace forms {

// Describes the window as data: a 52 px top panel with the address label, a four-digit hex field
// and the Change and Fill buttons, over a grid filling the rest.
platform::FormDef ProgMemFormDef() {
  using platform::Kind;
  platform::FormDef f;
  f.className = "TProgMemForm";
  f.caption = "Program Memory";
  // The panel and grid rectangles add up to this 723 x 300 area (52 + 248), but alTop and alClient
  // let them follow the window when it is resized.
  f.clientWidth = 723;
  f.clientHeight = 300;
  f.icon = ProgramIcon();
  f.events = {{"OnCreate", "ProgMemFormCreate"},
              {"OnShow", "ProgMemFormShow"},
              {"OnActivate", "ProgMemFormActivate"},
              {"OnClose", "ProgMemFormClose"}};
  // The 17 columns are one fixed address column plus 16 words, and the 513 rows are one fixed
  // header plus 512 data rows, so 512 x 16 gives the 8192 words. The mask field reports its keys
  // to handlers named for this form, and selecting a cell raises PMemViewSGSelectCell.
  f.controls = {
      {Kind::Panel, "Panel1", "", {0, 0, 723, 52}, {{"Align", "alTop"}, {"Caption", ""}}, {}},
      {Kind::Label, "PAdrLabel", "Panel1", {21, 16, 32, 17}, {{"Caption", "0000"}}, {}},
      {Kind::MaskEdit,
       "ProgMemMaskEdit",
       "Panel1",
       {64, 14, 40, 23},
       {{"EditMask", "AAAA;1;_"}, {"CharCase", "ecUppercase"}, {"MaxLength", "4"}, {"Text", "0000"}},
       {{"OnKeyDown", "ProgMemMaskEditKeyDown"}, {"OnKeyPress", "ProgMemMaskEditKeyPress"}}},
      {Kind::Button,
       "PMChangeBtn",
       "Panel1",
       {128, 12, 75, 25},
       {{"Caption", "Change"}},
       {{"OnClick", "PMChangeBtnClick"}}},
      {Kind::Button,
       "FillMemBtn",
       "Panel1",
       {220, 12, 75, 25},
       {{"Caption", "Fill"}},
       {{"OnClick", "FillMemBtnClick"}}},
      // No goEditing: the cells are changed through the panel only.
      {Kind::StringGrid,
       "PMemViewSG",
       "",
       {0, 52, 723, 248},
       {{"Align", "alClient"},
        {"Color", "clWhite"},
        {"ColCount", "17"},
        {"RowCount", "513"},
        {"FixedCols", "1"},
        {"FixedRows", "1"},
        {"DefaultColWidth", "50"},
        {"DefaultRowHeight", "24"},
        {"Options", "goFixedVertLine,goFixedHorzLine,goVertLine,goHorzLine,goRangeSelect,goSmoothScroll"}},
       {{"OnSelectCell", "PMemViewSGSelectCell"}}},
  };
  return f;
}

}  // namespace forms
