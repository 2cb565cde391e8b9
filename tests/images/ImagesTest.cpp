// The two memory image windows on the headless widgetset: the images as
// created, their address mapping, the panel (cell selection, Change, Fill,
// the entry field's key filters) and the windows' show, activate and close
// with the remembered cell and position.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "forms/Definitions.h"
#include "images/DataMem.h"
#include "images/ProgMem.h"
#include "platform/Forms.h"
#include "platform/headless/Headless.h"

namespace {

using namespace platform;
using DataMem::DataMemForm;
using ProgMem::ProgMemForm;

std::string Hex(unsigned v, int digits) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*X", digits, v);
  return buf;
}

// Stands in for the main window, so that closing a memory window only hides it.
class TStubMainForm : public TForm {
 public:
  static constexpr const char* kClassName = "TStubMainForm";
  static void Publish(FormClass<TStubMainForm>&) {}
};

void RegisterStubMain() {
  FormDef d;
  d.className = TStubMainForm::kClassName;
  d.caption = "tovik";
  d.clientWidth = 400;
  d.clientHeight = 300;
  FormRegistry::Register(d);
}

// The parts of one memory window that the twin tests use.
struct Window {
  std::string name;
  TForm* form = nullptr;
  TStringGrid* grid = nullptr;
  TLabel* label = nullptr;
  TMaskEdit* edit = nullptr;
  TButton* change = nullptr;
  TButton* fill = nullptr;
  int* cellCol = nullptr;
  int* cellRow = nullptr;
  int* top = nullptr;
  int* left = nullptr;
  bool* closed = nullptr;
  std::string blank;
  int size = 0;  // words or bytes
  std::function<const std::string&(int)> text;
  std::function<void(int, const std::string&)> setText;
};

Window Prog() {
  ProgMem::TProgMemForm& f = *ProgMemForm;
  return {"program",
          &f,
          f.PMemViewSG,
          f.PAdrLabel,
          f.ProgMemMaskEdit,
          f.PMChangeBtn,
          f.FillMemBtn,
          &ProgMem::ProgMemCellCol,
          &ProgMem::ProgMemCellRow,
          &ProgMem::ProgMemFormTop,
          &ProgMem::ProgMemFormLeft,
          &ProgMem::ProgMemFormClosed,
          "3FFF",
          ProgMem::kProgWords,
          ProgMem::WordText,
          ProgMem::SetWordText};
}

Window Data() {
  DataMem::TDataMemForm& f = *DataMemForm;
  return {"data",
          &f,
          f.DMemEditSG,
          f.AdrLabel,
          f.DataE2RMaskEdit,
          f.ApplyBtn,
          f.FillBtn,
          &DataMem::DataMemCellCol,
          &DataMem::DataMemCellRow,
          &DataMem::DataMemFormTop,
          &DataMem::DataMemFormLeft,
          &DataMem::DataMemFormClosed,
          "FF",
          DataMem::kDataBytes,
          DataMem::ByteText,
          DataMem::SetByteText};
}

// How many data cells of the image hold something other than `text`.
int CellsOtherThan(const TStringGrid& g, const std::string& text) {
  int n = 0;
  for (int r = 1; r < g.RowCount(); ++r)
    for (int c = 1; c < g.ColCount(); ++c) n += g.Cells(c, r) != text;
  return n;
}

// The header row and column as texts, for comparing before and after.
std::vector<std::string> Headers(const TStringGrid& g) {
  std::vector<std::string> h;
  for (int c = 0; c < g.ColCount(); ++c) h.push_back(g.Cells(c, 0));
  for (int r = 1; r < g.RowCount(); ++r) h.push_back(g.Cells(0, r));
  return h;
}

// Module initialisations, then the windows in the program's order.
// `beforeCreate` runs where the main window's creation would load the
// settings: after the initialisations, before the memory windows exist.
class ImagesTest : public ::testing::Test {
 protected:
  void SetUp() override { StartUp(); }
  void TearDown() override {
    ws.VerifyExpectations();
    ResetPlatform();
  }
  void StartUp(const std::function<void()>& beforeCreate = {}) {
    ResetPlatform();
    RegisterStubMain();
    ProgMem::ProgMemUnitInit();
    DataMem::DataMemUnitInit();
    Application().Initialize(ws);
    Application().CreateForm(main);
    main->Show();
    if (beforeCreate) beforeCreate();
    Application().CreateForm(DataMemForm);
    Application().CreateForm(ProgMemForm);
  }
  headless::Headless ws;
  TStubMainForm* main = nullptr;
};

// The same behaviour in both windows.
class TwinTest : public ImagesTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    ImagesTest::SetUp();
    w = GetParam() ? Prog() : Data();
  }
  Window w;
};

INSTANTIATE_TEST_SUITE_P(Windows, TwinTest, ::testing::Values(true, false),
                         [](const auto& tpi) { return tpi.param ? "Program" : "Data"; });

// ---- the definitions --------------------------------------------------------

TEST_F(ImagesTest, DefinitionsGiveTheLayoutAndBindEveryHandler) {
  struct Expect {
    Window w;
    std::string caption;
    int width, height, minW, minH, maxW, maxH;
    int panelHeight;
    Rect edit;
    std::string mask;
    int maxLength;
    std::string initial;
    int colWidth;
    int rows;
  };
  const Expect cases[] = {
      {Prog(), "Program Memory", 723, 300, 0, 0, 0, 0, 52, {64, 14, 40, 23}, "AAAA;1;_", 4, "0000", 50, 513},
      {Data(), "E2R Data Memory", 615, 268, 335, 120, 650, 500, 50, {56, 12, 33, 23}, "AA;1;_", 2, "00", 35, 17},
  };
  for (const Expect& e : cases) {
    SCOPED_TRACE(e.w.name);
    const TForm& f = *e.w.form;
    EXPECT_EQ(f.Caption(), e.caption);
    EXPECT_EQ(f.ClientWidth(), e.width);
    EXPECT_EQ(f.ClientHeight(), e.height);
    EXPECT_EQ(f.MinWidth(), e.minW);
    EXPECT_EQ(f.MinHeight(), e.minH);
    EXPECT_EQ(f.MaxWidth(), e.maxW);
    EXPECT_EQ(f.MaxHeight(), e.maxH);
    EXPECT_EQ(f.Icon(), forms::ProgramIcon());
    EXPECT_FALSE(f.Showing());
    EXPECT_TRUE(f.OnCreate && f.OnShow && f.OnActivate && f.OnClose);

    auto* panel = dynamic_cast<TPanel*>(f.FindComponent("Panel1"));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Align(), TAlign::alTop);
    EXPECT_EQ(panel->Height(), e.panelHeight);
    EXPECT_EQ(panel->Width(), e.width);
    for (const TControl* c : {static_cast<TControl*>(e.w.label), static_cast<TControl*>(e.w.edit),
                              static_cast<TControl*>(e.w.change), static_cast<TControl*>(e.w.fill)})
      EXPECT_EQ(c->Parent(), panel) << c->Name();

    EXPECT_EQ(e.w.label->Left(), 21);
    EXPECT_EQ(e.w.label->Top(), 16);
    EXPECT_EQ(e.w.label->Caption(), e.initial);

    const TMaskEdit& m = *e.w.edit;
    EXPECT_EQ(m.Left(), e.edit.left);
    EXPECT_EQ(m.Top(), e.edit.top);
    EXPECT_EQ(m.Width(), e.edit.width);
    EXPECT_EQ(m.EditMask(), e.mask);
    EXPECT_EQ(m.MaskLength(), e.maxLength);
    EXPECT_EQ(m.MaxLength(), e.maxLength);
    EXPECT_EQ(m.CharCase(), TEditCharCase::ecUppercase);
    EXPECT_EQ(m.Text(), e.initial);
    EXPECT_TRUE(m.OnKeyDown && m.OnKeyPress);

    struct Btn {
      const TButton* b;
      int left;
      const char* caption;
    };
    for (const Btn& b : {Btn{e.w.change, 128, "Change"}, Btn{e.w.fill, 220, "Fill"}}) {
      EXPECT_EQ(b.b->Left(), b.left);
      EXPECT_EQ(b.b->Top(), 12);
      EXPECT_EQ(b.b->Width(), 75);
      EXPECT_EQ(b.b->Height(), 25);
      EXPECT_EQ(b.b->Caption(), b.caption);
      EXPECT_TRUE(b.b->OnClick);
    }

    // The grid takes the rest of the client area.
    const TStringGrid& g = *e.w.grid;
    EXPECT_EQ(g.Align(), TAlign::alClient);
    EXPECT_EQ(g.Parent(), &f);
    EXPECT_EQ(g.Top(), e.panelHeight);
    EXPECT_EQ(g.Left(), 0);
    EXPECT_EQ(g.Width(), e.width);
    EXPECT_EQ(g.Height(), e.height - e.panelHeight);
    EXPECT_EQ(g.ColCount(), 17);
    EXPECT_EQ(g.RowCount(), e.rows);
    EXPECT_EQ(g.DefaultColWidth(), e.colWidth);
    EXPECT_EQ(g.DefaultRowHeight(), 24);
    for (const char* o :
         {"goFixedVertLine", "goFixedHorzLine", "goVertLine", "goHorzLine", "goRangeSelect", "goSmoothScroll"})
      EXPECT_NE(g.Options().find(o), std::string::npos) << o;
    EXPECT_EQ(g.Options().find("goEditing"), std::string::npos);
    EXPECT_TRUE(g.OnSelectCell);
  }
}

// ---- creation ---------------------------------------------------------------

TEST_P(TwinTest, CreationFillsTheImageWithBlanksWithoutEverBeingShown) {
  EXPECT_FALSE(w.form->Showing());
  EXPECT_EQ(CellsOtherThan(*w.grid, w.blank), 0);
  EXPECT_EQ((w.grid->RowCount() - 1) * (w.grid->ColCount() - 1), w.size);
  for (int a = 0; a < w.size; ++a) ASSERT_EQ(w.text(a), w.blank) << a;
  EXPECT_EQ(w.grid->Cells(0, 0), "");
  // Remembered cell 1,1 and the flag clear; the panel keeps its designed texts until shown.
  EXPECT_EQ(*w.cellCol, 1);
  EXPECT_EQ(*w.cellRow, 1);
  EXPECT_FALSE(*w.closed);
  EXPECT_EQ(w.grid->Col(), 1);
  EXPECT_EQ(w.grid->Row(), 1);
  const std::string zero(w.edit->MaskLength(), '0');
  EXPECT_EQ(w.label->Caption(), zero);
  EXPECT_EQ(w.edit->Text(), zero);
}

TEST_F(ImagesTest, HeadersNameTheAddressOfEveryRowAndColumn) {
  struct Header {
    const TStringGrid* g;
    int col, row;
    const char* text;
  };
  const TStringGrid* p = ProgMemForm->PMemViewSG;
  const TStringGrid* d = DataMemForm->DMemEditSG;
  const Header cases[] = {
      {p, 0, 1, "0000"},  {p, 0, 2, "0010"},  {p, 0, 17, "0100"}, {p, 0, 512, "1FF0"}, {p, 1, 0, "   0"},
      {p, 11, 0, "   A"}, {p, 16, 0, "   F"}, {d, 0, 1, "00"},    {d, 0, 11, "A0"},    {d, 0, 16, "F0"},
      {d, 1, 0, " 0"},    {d, 11, 0, " A"},   {d, 16, 0, " F"},
  };
  for (const Header& h : cases)
    EXPECT_EQ(h.g->Cells(h.col, h.row), h.text) << (h.g == p ? "program" : "data") << " " << h.col << "," << h.row;
  // Every row header is the address of its first word, in sequence.
  for (int r = 1; r <= 512; ++r) ASSERT_EQ(p->Cells(0, r), Hex(unsigned(r - 1) * 16, 4)) << r;
  for (int r = 1; r <= 16; ++r) ASSERT_EQ(d->Cells(0, r), Hex(unsigned(r - 1) * 16, 2)) << r;
}

TEST_F(ImagesTest, CreationStartsFreshWhateverTheModuleStateWas) {
  // A second start-up in the same process, with state left over from a run
  // and positions loaded before the windows exist, as the main window does.
  StartUp([] {
    ProgMem::ProgMemCellCol = 9;
    ProgMem::ProgMemCellRow = 300;
    ProgMem::ProgMemFormClosed = true;
    DataMem::DataMemCellCol = 4;
    DataMem::DataMemFormClosed = true;
    ProgMem::ProgMemFormTop = 120;
    ProgMem::ProgMemFormLeft = 340;
  });
  EXPECT_EQ(ProgMem::ProgMemCellCol, 1);
  EXPECT_EQ(ProgMem::ProgMemCellRow, 1);
  EXPECT_FALSE(ProgMem::ProgMemFormClosed);
  EXPECT_EQ(DataMem::DataMemCellCol, 1);
  EXPECT_FALSE(DataMem::DataMemFormClosed);
  // The positions are the settings', not the creation's.
  EXPECT_EQ(ProgMem::ProgMemFormTop, 120);
  EXPECT_EQ(ProgMem::ProgMemFormLeft, 340);
  ProgMemForm->Show();
  EXPECT_EQ(ProgMemForm->Top(), 120);
  EXPECT_EQ(ProgMemForm->Left(), 340);
}

TEST_F(ImagesTest, UnitInitPutsTheModuleBackToItsStartValues) {
  ProgMem::ProgMemFormTop = 5;
  ProgMem::ProgMemFormClosed = true;
  DataMem::DataMemFormLeft = 7;
  DataMem::DataMemCellRow = 3;
  FormRegistry::Reset();
  ProgMem::ProgMemUnitInit();
  DataMem::DataMemUnitInit();
  EXPECT_EQ(ProgMemForm, nullptr);
  EXPECT_EQ(DataMemForm, nullptr);
  EXPECT_EQ(ProgMem::ProgMemFormTop, 0);
  EXPECT_FALSE(ProgMem::ProgMemFormClosed);
  EXPECT_EQ(DataMem::DataMemFormLeft, 0);
  EXPECT_EQ(DataMem::DataMemCellRow, 1);
  EXPECT_NE(FormRegistry::Find("TProgMemForm", "FORMDATA"), nullptr);
  EXPECT_NE(FormRegistry::Find("TDataMemForm", "FORMDATA"), nullptr);
  // Image access without a window reads nothing and writes nowhere.
  EXPECT_EQ(ProgMem::WordText(0), "");
  ProgMem::SetWordText(0, "0000");
  EXPECT_EQ(DataMem::ByteText(0), "");
  DataMem::SetByteText(0, "00");
}

// ---- addressing -------------------------------------------------------------

TEST_F(ImagesTest, AddressMapsToColumnModSixteenPlusOneAndRowDivSixteenPlusOne) {
  struct Case {
    bool prog;
    int address, col, row;
  };
  const Case cases[] = {
      {true, 0x0000, 1, 1},    {true, 0x000F, 16, 1}, {true, 0x0010, 1, 2}, {true, 0x0012, 3, 2},
      {true, 0x1FFF, 16, 512}, {false, 0x00, 1, 1},   {false, 0x12, 3, 2},  {false, 0xFF, 16, 16},
  };
  for (const Case& c : cases) {
    Window win = c.prog ? Prog() : Data();
    SCOPED_TRACE(win.name + " " + Hex(unsigned(c.address), 4));
    EXPECT_EQ(ProgMem::AddressCol(c.address), c.col);
    EXPECT_EQ(ProgMem::AddressRow(c.address), c.row);
    EXPECT_EQ(DataMem::AddressCol(c.address), c.col);
    EXPECT_EQ(DataMem::AddressRow(c.address), c.row);
    win.setText(c.address, "1a2b");  // any text: cells keep what they are given
    EXPECT_EQ(win.grid->Cells(c.col, c.row), "1a2b");
    EXPECT_EQ(win.text(c.address), "1a2b");
    EXPECT_EQ(CellsOtherThan(*win.grid, win.blank), 1);
    win.setText(c.address, win.blank);
  }
}

TEST_P(TwinTest, AccessOutsideTheImageReadsNothingAndWritesNothing) {
  const std::vector<std::string> headers = Headers(*w.grid);
  for (int a : {-1, -16, -17, w.size, w.size + 15, w.size + 16}) {
    EXPECT_EQ(w.text(a), "") << a;
    w.setText(a, "0000");
  }
  EXPECT_EQ(Headers(*w.grid), headers);
  EXPECT_EQ(CellsOtherThan(*w.grid, w.blank), 0);
}

// ---- panel ------------------------------------------------------------------

TEST_F(ImagesTest, SelectingACellShowsItsAddressAndText) {
  struct Case {
    bool prog;
    int col, row;
    const char* label;
  };
  const Case cases[] = {
      {true, 3, 2, "0012"}, {true, 16, 512, "1FFF"}, {true, 1, 1, "0000"}, {true, 11, 267, "10AA"},
      {false, 3, 2, "12"},  {false, 16, 16, "FF"},   {false, 1, 1, "00"},  {false, 11, 11, "AA"},
  };
  ProgMemForm->Show();
  DataMemForm->Show();
  for (const Case& c : cases) {
    Window win = c.prog ? Prog() : Data();
    SCOPED_TRACE(win.name + " " + c.label);
    // A distinct text in the cell, written behind the panel's back.
    const std::string text = std::string("C0DE").substr(0, win.blank.size());
    win.grid->SetCells(c.col, c.row, text);
    // Start elsewhere, so that every case is a move.
    ASSERT_TRUE(ws.SelectCell(*win.grid, c.col == 1 ? 2 : 1, c.row == 1 ? 2 : 1));
    ASSERT_TRUE(ws.SelectCell(*win.grid, c.col, c.row));
    EXPECT_EQ(win.label->Caption(), c.label);
    EXPECT_EQ(win.edit->Text(), text);
    EXPECT_EQ(*win.cellCol, c.col);
    EXPECT_EQ(*win.cellRow, c.row);
    EXPECT_EQ(win.grid->Col(), c.col);
    EXPECT_EQ(win.grid->Row(), c.row);
    win.grid->SetCells(c.col, c.row, win.blank);
  }
}

TEST_P(TwinTest, ChangeWritesTheEntryIntoTheRememberedCellOnly) {
  w.form->Show();
  ASSERT_TRUE(ws.SelectCell(*w.grid, 3, 2));  // address 12h
  const std::string typed = w.blank.size() == 4 ? "ab12" : "c3";
  const std::string shown = w.blank.size() == 4 ? "AB12" : "C3";
  ASSERT_TRUE(ws.Type(*w.edit, typed));
  EXPECT_EQ(w.edit->Text(), shown);
  EXPECT_EQ(w.text(0x12), w.blank);  // typing alone changes no cell
  ASSERT_TRUE(ws.Click(*w.change));
  EXPECT_EQ(w.text(0x12), shown);
  EXPECT_EQ(CellsOtherThan(*w.grid, w.blank), 1);
  EXPECT_EQ(w.label->Caption(), std::string(w.blank.size() - 2, '0') + "12");
}

TEST_P(TwinTest, ChangeCopiesTheEntryUnchecked) {
  // Delete passes the filters and leaves the mask's blank in the field.
  w.form->Show();
  ASSERT_TRUE(ws.SelectCell(*w.grid, 16, 16));
  ASSERT_TRUE(ws.KeyDown(*w.edit, VK_DELETE));
  const std::string expected = "_" + w.blank.substr(1);
  EXPECT_EQ(w.edit->Text(), expected);
  ASSERT_TRUE(ws.Click(*w.change));
  EXPECT_EQ(w.text(0xFF), expected);
}

TEST_F(ImagesTest, FillInTheDataWindowWritesEveryByteAndEndsOnTheFirst) {
  DataMemForm->Show();
  TStringGrid& g = *DataMemForm->DMemEditSG;
  const std::vector<std::string> headers = Headers(g);
  ASSERT_TRUE(ws.SelectCell(g, 5, 9));
  ASSERT_TRUE(ws.Type(*DataMemForm->DataE2RMaskEdit, "a5"));
  ASSERT_TRUE(ws.Click(*DataMemForm->FillBtn));
  EXPECT_EQ(CellsOtherThan(g, "A5"), 0);
  for (int a = 0; a < DataMem::kDataBytes; ++a) ASSERT_EQ(DataMem::ByteText(a), "A5") << a;
  EXPECT_EQ(Headers(g), headers);
  EXPECT_EQ(g.Cells(0, 0), "");
  EXPECT_EQ(g.Col(), 1);
  EXPECT_EQ(g.Row(), 1);
  EXPECT_EQ(DataMem::DataMemCellCol, 1);
  EXPECT_EQ(DataMem::DataMemCellRow, 1);
  EXPECT_EQ(DataMemForm->AdrLabel->Caption(), "00");
  EXPECT_EQ(DataMemForm->DataE2RMaskEdit->Text(), "A5");
}

TEST_F(ImagesTest, FillInTheProgramWindowWritesEveryWordAndKeepsTheCell) {
  ProgMemForm->Show();
  TStringGrid& g = *ProgMemForm->PMemViewSG;
  const std::vector<std::string> headers = Headers(g);
  ASSERT_TRUE(ws.SelectCell(g, 7, 100));  // word 636h
  ASSERT_TRUE(ws.Type(*ProgMemForm->ProgMemMaskEdit, "12ab"));
  ASSERT_TRUE(ws.Click(*ProgMemForm->FillMemBtn));
  EXPECT_EQ(CellsOtherThan(g, "12AB"), 0);
  for (int a = 0; a < ProgMem::kProgWords; ++a) ASSERT_EQ(ProgMem::WordText(a), "12AB") << a;
  EXPECT_EQ(Headers(g), headers);
  EXPECT_EQ(g.Cells(0, 0), "");
  EXPECT_EQ(g.Col(), 7);
  EXPECT_EQ(g.Row(), 100);
  EXPECT_EQ(ProgMem::ProgMemCellCol, 7);
  EXPECT_EQ(ProgMem::ProgMemCellRow, 100);
  EXPECT_EQ(ProgMemForm->PAdrLabel->Caption(), "0636");
  EXPECT_EQ(ProgMemForm->ProgMemMaskEdit->Text(), "12AB");
}

TEST_P(TwinTest, ACellWrittenWhileShownLeavesThePanelUntilSelectedOrShownAgain) {
  w.form->Show();
  ASSERT_TRUE(ws.SelectCell(*w.grid, 2, 1));  // address 01h
  const std::string before = w.edit->Text();
  const size_t cellChanges = ws.Changes(Prop::Cell);
  const std::string text = w.blank.size() == 4 ? "0123" : "01";
  w.setText(0x01, text);  // as a block read or a HEX load does
  // The grid tells its renderer about that one cell...
  EXPECT_EQ(ws.Changes(Prop::Cell), cellChanges + 1);
  EXPECT_EQ(ws.LastChanged(), w.grid);
  EXPECT_EQ(ws.LastCol(), 2);
  EXPECT_EQ(ws.LastRow(), 1);
  // ...but the panel goes on showing the old text, also on a new activation.
  EXPECT_EQ(w.edit->Text(), before);
  ASSERT_TRUE(ws.Activate(*main));
  ASSERT_TRUE(ws.Activate(*w.form));
  w.form->Show();  // already showing: no show handler
  EXPECT_EQ(w.edit->Text(), before);
  // Selecting the cell again shows the new text.
  ASSERT_TRUE(ws.SelectCell(*w.grid, 1, 1));
  ASSERT_TRUE(ws.SelectCell(*w.grid, 2, 1));
  EXPECT_EQ(w.edit->Text(), text);
  // And so does showing the window again.
  const std::string later = w.blank.size() == 4 ? "3210" : "10";
  w.setText(0x01, later);
  EXPECT_EQ(w.edit->Text(), text);
  ASSERT_TRUE(ws.CloseByFrame(*w.form));
  w.form->Show();
  EXPECT_EQ(w.edit->Text(), later);
}

TEST_P(TwinTest, KeyFiltersDiscardBackspaceAndEverythingButHexDigits) {
  // The handlers themselves, over every key code and character.
  for (int k = 0; k < 0x10000; ++k) {
    uint16_t key = static_cast<uint16_t>(k);
    w.edit->OnKeyDown(w.edit, key, 0);
    ASSERT_EQ(key, k == VK_BACK ? 0 : k) << k;
  }
  const std::string pass = "0123456789ABCDEFabcdef%'";
  for (int ch = -128; ch < 128; ++ch) {
    char key = static_cast<char>(ch);
    w.edit->OnKeyPress(w.edit, key);
    const bool passes = ch != 0 && pass.find(static_cast<char>(ch)) != std::string::npos;
    ASSERT_EQ(key, passes ? static_cast<char>(ch) : '\0') << ch;
  }

  // What the user sees typing into the field (the cursor starts at the left).
  w.form->Show();
  const std::string blank = w.blank;  // the first cell's text
  struct Case {
    const char* keys;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"g", blank},
      {" ", blank},
      {"-", blank},
      {"%'", blank},
      {"xyz", blank},
      {"a", "A" + blank.substr(1)},
      {"g-b", "B" + blank.substr(1)},
      {"0f", "0F" + blank.substr(2)},
      {"12ab", std::string("12AB").substr(0, blank.size())},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    w.edit->SetText(blank);
    ASSERT_TRUE(ws.Type(*w.edit, c.keys));
    EXPECT_EQ(w.edit->Text(), c.text);
  }
  // Backspace does nothing, wherever the cursor stands.
  w.edit->SetText(blank);
  ASSERT_TRUE(ws.SetCursor(*w.edit, 2));
  ASSERT_TRUE(ws.KeyDown(*w.edit, VK_BACK));
  EXPECT_EQ(w.edit->Text(), blank);
  EXPECT_EQ(w.edit->SelStart(), 2);
}

// ---- show, activate, close --------------------------------------------------

TEST_P(TwinTest, ShowPlacesTheWindowAndShowsTheRememberedCell) {
  *w.top = 120;
  *w.left = 340;
  *w.cellCol = 4;
  *w.cellRow = 3;  // address 23h
  const std::string text = w.blank.size() == 4 ? "0BAD" : "0B";
  w.setText(0x23, text);
  w.form->Show();
  EXPECT_TRUE(w.form->Showing());
  EXPECT_EQ(w.form->Top(), 120);
  EXPECT_EQ(w.form->Left(), 340);
  EXPECT_EQ(w.grid->Col(), 4);
  EXPECT_EQ(w.grid->Row(), 3);
  EXPECT_EQ(*w.cellCol, 4);
  EXPECT_EQ(*w.cellRow, 3);
  EXPECT_EQ(w.label->Caption(), std::string(w.blank.size() - 2, '0') + "23");
  EXPECT_EQ(w.edit->Text(), text);
}

TEST_P(TwinTest, ClosedWindowIsHiddenAndReappearsWhereItWasClosed) {
  w.form->Show();
  ASSERT_TRUE(ws.SelectCell(*w.grid, 6, 5));
  w.form->UserMoved(500, 60);  // the user drags it
  ASSERT_TRUE(ws.CloseByFrame(*w.form));
  EXPECT_FALSE(w.form->Showing());
  EXPECT_EQ(*w.top, 60);
  EXPECT_EQ(*w.left, 500);
  EXPECT_TRUE(*w.closed);
  // The image and the remembered cell stay.
  EXPECT_EQ(*w.cellCol, 6);
  EXPECT_EQ(*w.cellRow, 5);

  w.form->SetBounds(0, 0, w.form->Width(), w.form->Height());  // moved while hidden
  w.form->Show();
  EXPECT_TRUE(w.form->Showing());
  EXPECT_EQ(w.form->Top(), 60);
  EXPECT_EQ(w.form->Left(), 500);
  EXPECT_FALSE(*w.closed);  // the first activation used it
  EXPECT_EQ(w.grid->Col(), 6);
  EXPECT_EQ(w.grid->Row(), 5);
  EXPECT_EQ(w.label->Caption(), std::string(w.blank.size() - 2, '0') + "45");
}

TEST_P(TwinTest, ActivationActsOnlyWhenTheClosedFlagIsSet) {
  *w.top = 40;
  *w.left = 30;
  w.form->Show();
  w.form->UserMoved(200, 100);
  const std::string text = w.blank.size() == 4 ? "1111" : "11";
  w.setText(0x00, text);  // the remembered cell, behind the panel's back

  // Flag clear: activation leaves place and panel alone.
  ASSERT_TRUE(ws.Activate(*main));
  ASSERT_TRUE(ws.Activate(*w.form));
  EXPECT_EQ(w.form->Left(), 200);
  EXPECT_EQ(w.form->Top(), 100);
  EXPECT_EQ(w.edit->Text(), w.blank);

  // Flag set: back to the remembered place, the panel refreshed, the flag cleared.
  *w.closed = true;
  ASSERT_TRUE(ws.Activate(*main));
  EXPECT_TRUE(*w.closed);  // deactivating does nothing
  ASSERT_TRUE(ws.Activate(*w.form));
  EXPECT_EQ(w.form->Left(), 30);
  EXPECT_EQ(w.form->Top(), 40);
  EXPECT_EQ(w.edit->Text(), text);
  EXPECT_FALSE(*w.closed);

  // Used once: the next activation does nothing again.
  w.form->UserMoved(210, 110);
  ASSERT_TRUE(ws.Activate(*main));
  ASSERT_TRUE(ws.Activate(*w.form));
  EXPECT_EQ(w.form->Left(), 210);
  EXPECT_EQ(w.form->Top(), 110);
}

}  // namespace
