// ProgMem: the program memory window. Its grid PMemViewSG is the program
// image itself: word a is cell (a mod 16 + 1, a div 16 + 1), 4 hex digits.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Forms.h"

namespace ProgMem {

class TProgMemForm : public platform::TForm {
 public:
  static constexpr const char* kClassName = "TProgMemForm";

  platform::TPanel* Panel1 = nullptr;
  platform::TLabel* PAdrLabel = nullptr;
  platform::TMaskEdit* ProgMemMaskEdit = nullptr;
  platform::TButton* PMChangeBtn = nullptr;
  platform::TButton* FillMemBtn = nullptr;
  platform::TStringGrid* PMemViewSG = nullptr;

  // Makes the remembered cell current and shows its address and text in the panel.
  void ShowCellData();

  void ProgMemFormCreate(platform::TObject* Sender);
  void ProgMemFormShow(platform::TObject* Sender);
  void ProgMemFormActivate(platform::TObject* Sender);
  void ProgMemFormClose(platform::TObject* Sender, platform::TCloseAction& CloseAction);
  void PMemViewSGSelectCell(platform::TObject* Sender, int aCol, int aRow, bool& CanSelect);
  void PMChangeBtnClick(platform::TObject* Sender);
  void FillMemBtnClick(platform::TObject* Sender);
  void ProgMemMaskEditKeyDown(platform::TObject* Sender, uint16_t& Key, platform::TShiftState Shift);
  void ProgMemMaskEditKeyPress(platform::TObject* Sender, char& Key);

  static void Publish(platform::FormClass<TProgMemForm>& c);
};

extern TProgMemForm* ProgMemForm;  // created at start-up, lives until exit

// Module state: remembered cell, remembered position [pixels], closed flag.
extern int ProgMemCellCol, ProgMemCellRow;
extern int ProgMemFormTop, ProgMemFormLeft;
extern bool ProgMemFormClosed;

// Module initialisation: fresh module state, definition registered as "TProgMemForm".
void ProgMemUnitInit();

// The image by word address, for the block reads and senders and the HEX
// files. The image always holds 8192 words, 0000h..1FFFh, whatever the part.
constexpr int kProgWords = 8192;
constexpr int AddressCol(int address) { return address % 16 + 1; }
constexpr int AddressRow(int address) { return address / 16 + 1; }
// The text of the word's cell of ProgMemForm's grid; empty outside 0..1FFFh.
const std::string& WordText(int address);
// Writes the word's cell (repainted, the panel left alone); ignored outside 0..1FFFh.
void SetWordText(int address, const std::string& text);

}  // namespace ProgMem
