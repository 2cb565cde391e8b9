/*
 * Keeps the program image as a grid of four-digit hex words, sixteen to a row, edited through a
 * panel holding an address label, a masked edit and two buttons. The remembered cell
 * (ProgMemCellCol, ProgMemCellRow) links the handlers: selection stores it, the change button
 * writes the edit's text into it, and ShowCellData returns the grid to it. Closing saves the
 * window position and sets ProgMemFormClosed for the next activation. WordText and SetWordText
 * reach the same grid by word address.
 */
#include "images/ProgMem.h"

#include "forms/Definitions.h"
#include "forms/HexKeys.h"
#include "platform/services/Conversions.h"

namespace ProgMem {

using platform::IntToHex;
using platform::TObject;

TProgMemForm* ProgMemForm = nullptr;
// Row 0 and column 0 hold the headers, so cell (1, 1) is word 0000h.
int ProgMemCellCol = 1, ProgMemCellRow = 1;
int ProgMemFormTop = 0, ProgMemFormLeft = 0;
bool ProgMemFormClosed = false;

namespace {

constexpr const char* kBlankWord = "3FFF";  // an erased 14-bit program word

// Word address of a data cell, as the panel shows it.
std::string CellAddress(int col, int row) { return IntToHex((row - 1) * 16 + (col - 1), 4); }

}  // namespace

void TProgMemForm::Publish(platform::FormClass<TProgMemForm>& c) {
  FORM_FIELD(c, TProgMemForm, Panel1);
  FORM_FIELD(c, TProgMemForm, PAdrLabel);
  FORM_FIELD(c, TProgMemForm, ProgMemMaskEdit);
  FORM_FIELD(c, TProgMemForm, PMChangeBtn);
  FORM_FIELD(c, TProgMemForm, FillMemBtn);
  FORM_FIELD(c, TProgMemForm, PMemViewSG);
  FORM_HANDLER(c, TProgMemForm, ProgMemFormCreate);
  FORM_HANDLER(c, TProgMemForm, ProgMemFormShow);
  FORM_HANDLER(c, TProgMemForm, ProgMemFormActivate);
  FORM_HANDLER(c, TProgMemForm, ProgMemFormClose);
  FORM_HANDLER(c, TProgMemForm, PMemViewSGSelectCell);
  FORM_HANDLER(c, TProgMemForm, PMChangeBtnClick);
  FORM_HANDLER(c, TProgMemForm, FillMemBtnClick);
  FORM_HANDLER(c, TProgMemForm, ProgMemMaskEditKeyDown);
  FORM_HANDLER(c, TProgMemForm, ProgMemMaskEditKeyPress);
}

void TProgMemForm::ShowCellData() {
  // Copies first: moving the current cell runs the selection handler, which
  // stores the cell it moves to.
  const int col = ProgMemCellCol;
  const int row = ProgMemCellRow;
  PMemViewSG->MoveTo(col, row);
  PAdrLabel->SetCaption(CellAddress(col, row));
  ProgMemMaskEdit->SetText(PMemViewSG->Cells(col, row));
}

void TProgMemForm::ProgMemFormCreate(TObject*) {
  ProgMemFormClosed = false;
  ProgMemCellCol = 1;
  ProgMemCellRow = 1;
  for (int c = 1; c <= 16; ++c) PMemViewSG->SetCells(c, 0, "   " + IntToHex(c - 1, 1));
  // The row count comes from the grid itself, and the labels and blank words cover every row it
  // has. Each row label is three hex digits plus "0": row 2 reads "0010" and row 257 reads "1000".
  const int lastRow = PMemViewSG->RowCount() - 1;
  for (int r = 1; r <= lastRow; ++r) PMemViewSG->SetCells(0, r, IntToHex(r - 1, 3) + "0");
  for (int r = 1; r <= lastRow; ++r)
    for (int c = 1; c <= 16; ++c) PMemViewSG->SetCells(c, r, kBlankWord);
}

void TProgMemForm::ProgMemFormShow(TObject*) {
  SetTop(ProgMemFormTop);
  SetLeft(ProgMemFormLeft);
  ShowCellData();
}

void TProgMemForm::ProgMemFormActivate(TObject*) {
  // Only the first activation after a close: the show handler has placed the
  // window already on every other showing.
  if (!ProgMemFormClosed) return;
  SetTop(ProgMemFormTop);
  SetLeft(ProgMemFormLeft);
  ShowCellData();
  ProgMemFormClosed = false;
}

void TProgMemForm::ProgMemFormClose(TObject*, platform::TCloseAction&) {
  // The default action hides the window; its grid, the image, stays.
  ProgMemFormTop = Top();
  ProgMemFormLeft = Left();
  ProgMemFormClosed = true;
}

// For cell (5, 3) the label reads (3 - 1) * 16 + (5 - 1) = 36, shown as "0024". ShowCellData's
// move runs this handler too, so it stores the cell it moved to.
void TProgMemForm::PMemViewSGSelectCell(TObject*, int aCol, int aRow, bool&) {
  PAdrLabel->SetCaption(CellAddress(aCol, aRow));
  ProgMemMaskEdit->SetText(PMemViewSG->Cells(aCol, aRow));
  ProgMemCellCol = aCol;
  ProgMemCellRow = aRow;
}

void TProgMemForm::PMChangeBtnClick(TObject*) {
  // Goes by the remembered cell, which selection and ShowCellData keep in step with the grid's
  // current cell.
  PMemViewSG->SetCells(ProgMemCellCol, ProgMemCellRow, ProgMemMaskEdit->Text());
}

void TProgMemForm::FillMemBtnClick(TObject*) {
  const std::string text = ProgMemMaskEdit->Text();
  const int lastRow = PMemViewSG->RowCount() - 1;
  for (int r = 1; r <= lastRow; ++r)
    for (int c = 1; c <= 16; ++c) PMemViewSG->SetCells(c, r, text);
  // The remembered cell is kept here, unlike in the data window's fill. The panel therefore ends
  // on the same cell, now holding the fill text.
  ShowCellData();
}

void TProgMemForm::ProgMemMaskEditKeyDown(TObject*, uint16_t& Key, platform::TShiftState) {
  forms::FilterHexKeyDown(Key);
}

void TProgMemForm::ProgMemMaskEditKeyPress(TObject*, char& Key) { forms::FilterHexKeyPress(Key); }

void ProgMemUnitInit() {
  ProgMemForm = nullptr;
  ProgMemCellCol = 1;
  ProgMemCellRow = 1;
  ProgMemFormTop = 0;
  ProgMemFormLeft = 0;
  ProgMemFormClosed = false;
  // The module state is reset before the definition is registered, so the window starts at cell
  // (1, 1) and position (0, 0) with the closed flag clear.
  platform::FormRegistry::Register(forms::ProgMemFormDef());
}

const std::string& WordText(int address) {
  static const std::string none;
  // Word 1FFFh (8191) maps to column 8191 % 16 + 1 = 16 and row 8191 / 16 + 1 = 512. A negative
  // address, one past 1FFFh, or a form not yet created yields the shared empty string.
  if (!ProgMemForm || address < 0 || address >= kProgWords) return none;
  return ProgMemForm->PMemViewSG->Cells(AddressCol(address), AddressRow(address));
}

void SetWordText(int address, const std::string& text) {
  if (!ProgMemForm || address < 0 || address >= kProgWords) return;
  ProgMemForm->PMemViewSG->SetCells(AddressCol(address), AddressRow(address), text);
}

}  // namespace ProgMem
