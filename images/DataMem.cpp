/*
 * Keeps the data EEPROM image as a 16 by 16 grid of two-digit hex text, edited through a panel
 * holding an address label, a masked edit and two buttons. The remembered cell (DataMemCellCol,
 * DataMemCellRow) links the handlers: selecting a cell stores it, Apply writes the edit's text
 * into it, and ShowCellData moves the grid back to it. Closing saves the window position and sets
 * DataMemFormClosed so the next activation restores both. ByteText and SetByteText reach the same
 * grid by byte address.
 */
#include "images/DataMem.h"

#include "forms/Definitions.h"
#include "forms/HexKeys.h"
#include "platform/services/Conversions.h"

namespace DataMem {

using platform::IntToHex;
using platform::TObject;

TDataMemForm* DataMemForm = nullptr;
// Row 0 and column 0 hold the headers, so cell (1, 1) is byte 00h.
int DataMemCellCol = 1, DataMemCellRow = 1;
int DataMemFormTop = 0, DataMemFormLeft = 0;
bool DataMemFormClosed = false;

namespace {

constexpr const char* kBlankByte = "FF";  // an erased EEPROM byte
constexpr int kRows = 16;                 // 256 bytes, 16 to a row

// Byte address of a data cell, as the panel shows it.
std::string CellAddress(int col, int row) { return IntToHex((row - 1) * 16 + (col - 1), 2); }

}  // namespace

void TDataMemForm::Publish(platform::FormClass<TDataMemForm>& c) {
  FORM_FIELD(c, TDataMemForm, Panel1);
  FORM_FIELD(c, TDataMemForm, AdrLabel);
  FORM_FIELD(c, TDataMemForm, DataE2RMaskEdit);
  FORM_FIELD(c, TDataMemForm, ApplyBtn);
  FORM_FIELD(c, TDataMemForm, FillBtn);
  FORM_FIELD(c, TDataMemForm, DMemEditSG);
  FORM_HANDLER(c, TDataMemForm, DataMemFormCreate);
  FORM_HANDLER(c, TDataMemForm, DataMemFormShow);
  FORM_HANDLER(c, TDataMemForm, DataMemFormActivate);
  FORM_HANDLER(c, TDataMemForm, DataMemFormClose);
  FORM_HANDLER(c, TDataMemForm, DMemEditSGSelectCell);
  FORM_HANDLER(c, TDataMemForm, ApplyBtnClick);
  FORM_HANDLER(c, TDataMemForm, FillBtnClick);
  FORM_HANDLER(c, TDataMemForm, MaskEdit1KeyDown);
  FORM_HANDLER(c, TDataMemForm, MaskEdit1KeyPress);
}

void TDataMemForm::ShowCellData() {
  // Copies first: moving the current cell runs the selection handler, which
  // stores the cell it moves to.
  const int col = DataMemCellCol;
  const int row = DataMemCellRow;
  DMemEditSG->MoveTo(col, row);
  AdrLabel->SetCaption(CellAddress(col, row));
  DataE2RMaskEdit->SetText(DMemEditSG->Cells(col, row));
}

void TDataMemForm::DataMemFormCreate(TObject*) {
  DataMemFormClosed = false;
  DataMemCellCol = 1;
  DataMemCellRow = 1;
  // Column headers are a space and one hex digit, 0 to F. Each row header is the row's high digit
  // plus "0", so row 3 reads "20", the address of its first cell.
  for (int c = 1; c <= 16; ++c) DMemEditSG->SetCells(c, 0, " " + IntToHex(c - 1, 1));
  for (int r = 1; r <= kRows; ++r) DMemEditSG->SetCells(0, r, IntToHex(r - 1, 1) + "0");
  for (int c = 1; c <= 16; ++c)
    for (int r = 1; r <= kRows; ++r) DMemEditSG->SetCells(c, r, kBlankByte);
}

void TDataMemForm::DataMemFormShow(TObject*) {
  SetTop(DataMemFormTop);
  SetLeft(DataMemFormLeft);
  ShowCellData();
}

void TDataMemForm::DataMemFormActivate(TObject*) {
  // Only the first activation after a close: the show handler has placed the
  // window already on every other showing.
  if (!DataMemFormClosed) return;
  SetTop(DataMemFormTop);
  SetLeft(DataMemFormLeft);
  ShowCellData();
  DataMemFormClosed = false;
}

void TDataMemForm::DataMemFormClose(TObject*, platform::TCloseAction&) {
  // The default action hides the window; its grid, the image, stays.
  DataMemFormTop = Top();
  DataMemFormLeft = Left();
  DataMemFormClosed = true;
}

// For cell (3, 2) the label reads (2 - 1) * 16 + (3 - 1) = 18, shown as "12". ShowCellData's move
// runs this handler too, so the cell stored here is the one it moved to.
void TDataMemForm::DMemEditSGSelectCell(TObject*, int aCol, int aRow, bool&) {
  AdrLabel->SetCaption(CellAddress(aCol, aRow));
  DataE2RMaskEdit->SetText(DMemEditSG->Cells(aCol, aRow));
  DataMemCellCol = aCol;
  DataMemCellRow = aRow;
}

void TDataMemForm::ApplyBtnClick(TObject*) {
  // Goes by the remembered cell, which the selection handler and ShowCellData keep in step with
  // the grid's current cell.
  DMemEditSG->SetCells(DataMemCellCol, DataMemCellRow, DataE2RMaskEdit->Text());
}

void TDataMemForm::FillBtnClick(TObject*) {
  // Ends on the first byte, whichever cell was current.
  DataMemCellCol = 1;
  DataMemCellRow = 1;
  const std::string text = DataE2RMaskEdit->Text();
  for (int c = 1; c <= 16; ++c)
    for (int r = 1; r <= kRows; ++r) DMemEditSG->SetCells(c, r, text);
  // Shows byte 00h in the panel, now holding the fill text.
  ShowCellData();
}

void TDataMemForm::MaskEdit1KeyDown(TObject*, uint16_t& Key, platform::TShiftState) { forms::FilterHexKeyDown(Key); }

void TDataMemForm::MaskEdit1KeyPress(TObject*, char& Key) { forms::FilterHexKeyPress(Key); }

void DataMemUnitInit() {
  DataMemForm = nullptr;
  DataMemCellCol = 1;
  DataMemCellRow = 1;
  DataMemFormTop = 0;
  DataMemFormLeft = 0;
  DataMemFormClosed = false;
  // The module state is reset before the definition is registered, so the window starts at cell
  // (1, 1) and position (0, 0) with the closed flag clear.
  platform::FormRegistry::Register(forms::DataMemFormDef());
}

const std::string& ByteText(int address) {
  static const std::string none;
  // Out-of-range addresses and a form not yet created both yield the same static empty string.
  // Address 42 (2Ah) maps to column 42 % 16 + 1 = 11 and row 42 / 16 + 1 = 3.
  if (!DataMemForm || address < 0 || address >= kDataBytes) return none;
  return DataMemForm->DMemEditSG->Cells(AddressCol(address), AddressRow(address));
}

void SetByteText(int address, const std::string& text) {
  if (!DataMemForm || address < 0 || address >= kDataBytes) return;
  DataMemForm->DMemEditSG->SetCells(AddressCol(address), AddressRow(address), text);
}

}  // namespace DataMem
