// DataMem: the data memory window. Its grid DMemEditSG is the data EEPROM
// image itself: byte a is cell (a mod 16 + 1, a div 16 + 1), 2 hex digits.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Forms.h"

namespace DataMem {

class TDataMemForm : public platform::TForm {
 public:
  static constexpr const char* kClassName = "TDataMemForm";

  platform::TPanel* Panel1 = nullptr;
  platform::TLabel* AdrLabel = nullptr;
  platform::TMaskEdit* DataE2RMaskEdit = nullptr;
  platform::TButton* ApplyBtn = nullptr;
  platform::TButton* FillBtn = nullptr;
  platform::TStringGrid* DMemEditSG = nullptr;

  // Makes the remembered cell current and shows its address and text in the panel.
  void ShowCellData();

  void DataMemFormCreate(platform::TObject* Sender);
  void DataMemFormShow(platform::TObject* Sender);
  void DataMemFormActivate(platform::TObject* Sender);
  void DataMemFormClose(platform::TObject* Sender, platform::TCloseAction& CloseAction);
  void DMemEditSGSelectCell(platform::TObject* Sender, int aCol, int aRow, bool& CanSelect);
  void ApplyBtnClick(platform::TObject* Sender);
  void FillBtnClick(platform::TObject* Sender);
  void MaskEdit1KeyDown(platform::TObject* Sender, uint16_t& Key, platform::TShiftState Shift);
  void MaskEdit1KeyPress(platform::TObject* Sender, char& Key);

  static void Publish(platform::FormClass<TDataMemForm>& c);
};

extern TDataMemForm* DataMemForm;  // created at start-up, lives until exit

// Module state: remembered cell, remembered position [pixels], closed flag.
extern int DataMemCellCol, DataMemCellRow;
extern int DataMemFormTop, DataMemFormLeft;
extern bool DataMemFormClosed;

// Module initialisation: fresh module state, definition registered as "TDataMemForm".
void DataMemUnitInit();

// The image by byte address, for the block reads and senders and the HEX
// files. The image always holds 256 bytes, 00h..FFh, whatever the part.
constexpr int kDataBytes = 256;
constexpr int AddressCol(int address) { return address % 16 + 1; }
constexpr int AddressRow(int address) { return address / 16 + 1; }
// The text of the byte's cell of DataMemForm's grid; empty outside 00h..FFh.
const std::string& ByteText(int address);
// Writes the byte's cell (repainted, the panel left alone); ignored outside 00h..FFh.
void SetByteText(int address, const std::string& text);

}  // namespace DataMem
