// comms: the Comm Pad, a service window that reads, writes, ORs and ANDs
// single programmer registers over the link.
#pragma once

#include <cstdint>

#include "platform/Forms.h"

namespace comms {

class TCommsForm : public platform::TForm {
 public:
  static constexpr const char* kClassName = "TCommsForm";

  platform::TLabel* AddressLbl = nullptr;
  platform::TMaskEdit* AddressEdit = nullptr;
  platform::TLabel* DataLbl = nullptr;
  platform::TMaskEdit* DataEdit = nullptr;
  platform::TBevel* Bevel1 = nullptr;
  platform::TLabel* Bit7Lbl = nullptr;
  platform::TLabel* Bit6Lbl = nullptr;
  platform::TLabel* Bit5Lbl = nullptr;
  platform::TLabel* Bit4Lbl = nullptr;
  platform::TLabel* Bit3Lbl = nullptr;
  platform::TLabel* Bit2Lbl = nullptr;
  platform::TLabel* Bit1Lbl = nullptr;
  platform::TLabel* Bit0Lbl = nullptr;
  platform::TSpeedButton* ReadBtn = nullptr;
  platform::TSpeedButton* ReadNextBtn = nullptr;
  platform::TSpeedButton* ReadPrevBtn = nullptr;
  platform::TSpeedButton* WriteBtn = nullptr;
  platform::TSpeedButton* OrBtn = nullptr;
  platform::TSpeedButton* AndBtn = nullptr;

  void ToBin();  // the followed field into the bit row
  void ToHex();  // the bit row into the followed field

  void Bit7LblClick(platform::TObject* Sender);
  void DataLblClick(platform::TObject* Sender);
  void AddressLbl1Click(platform::TObject* Sender);
  void AddressEditChange(platform::TObject* Sender);
  void DataEditChange(platform::TObject* Sender);
  void AddressEditKeyDown(platform::TObject* Sender, uint16_t& Key, platform::TShiftState Shift);
  void AddressEditKeyPress(platform::TObject* Sender, char& Key);
  void ReadBtnClick(platform::TObject* Sender);
  void ReadNextBtnClick(platform::TObject* Sender);
  void ReadPrevBtnClick(platform::TObject* Sender);
  void WriteBtnClick(platform::TObject* Sender);
  void OrBtnClick(platform::TObject* Sender);
  void AndBtnClick(platform::TObject* Sender);
  void CommsFormCreate(platform::TObject* Sender);
  void CommsFormShow(platform::TObject* Sender);
  void CommsFormClose(platform::TObject* Sender, platform::TCloseAction& CloseAction);

  static void Publish(platform::FormClass<TCommsForm>& c);
};

extern TCommsForm* CommsForm;

// Module state: which field the bit row follows (0 address, 1 data) and the
// remembered position [pixels].
extern int BitRowTarget;
extern int CommsFormTop, CommsFormLeft;

// Set by the main window while it runs a chip operation: the register
// commands are refused then, so none lands inside the operation's exchange.
extern bool ChipOperationRunning;

// Module initialisation: fresh module state, definition registered as "TCommsForm".
void CommsUnitInit();

}  // namespace comms
