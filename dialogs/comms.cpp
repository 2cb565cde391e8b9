#include "dialogs/comms.h"

#include <array>
#include <string>

#include "forms/Definitions.h"
#include "forms/HexKeys.h"
#include "link/ProgrammerLink.h"
#include "platform/Dialogs.h"
#include "platform/services/Conversions.h"
#include "platform/services/Exceptions.h"

namespace comms {

using platform::TObject;

TCommsForm* CommsForm = nullptr;
int BitRowTarget = 0;
int CommsFormTop = 0;
int CommsFormLeft = 0;
bool ChipOperationRunning = false;

namespace {

// A field's two hexadecimal digits as a byte; EConvertError when they are not
// digits (a blank "_" left in the mask, or a letter beyond F).
uint8_t FieldValue(const platform::TMaskEdit& field) {
  return static_cast<uint8_t>(platform::StrToInt("$" + field.Text()));
}

void ShowByte(platform::TMaskEdit& field, uint8_t value) { field.SetText(platform::IntToHex(value, 2)); }

// Bit n's label at index n.
std::array<platform::TLabel*, 8> BitLabels(const TCommsForm& f) {
  return {f.Bit0Lbl, f.Bit1Lbl, f.Bit2Lbl, f.Bit3Lbl, f.Bit4Lbl, f.Bit5Lbl, f.Bit6Lbl, f.Bit7Lbl};
}

platform::TMaskEdit& FollowedField(const TCommsForm& f) { return BitRowTarget == 0 ? *f.AddressEdit : *f.DataEdit; }

// What every command goes through before anything is sent: a port the user
// has initialised, a line that no chip operation is using, and fields that
// hold hexadecimal digits (a field that does not is ignored without a word).
template <class Steps>
void RunCommand(Steps&& steps) {
  if (!ProgrammerLink::PortReady) {
    platform::ShowMessage("Communication Port " + ProgrammerLink::PortName + " Not Initialised");
    return;
  }
  if (ChipOperationRunning) {
    platform::ShowMessage("Programmer busy: wait until the running operation has ended");
    return;
  }
  try {
    steps();
  } catch (const platform::EConvertError&) {
  }
}

void Report(bool ok) {
  if (!ok) platform::ShowMessage("Communication Error");
}

// Reads register `reg` into the data field; the field is painted at once,
// since the handler goes on without processing events.
void ReadInto(TCommsForm& f, uint8_t reg) {
  uint8_t value = 0;
  if (!ProgrammerLink::RegRead(reg, value)) {
    Report(false);
    return;
  }
  ShowByte(*f.DataEdit, value);
  f.DataEdit->Repaint();
}

// "R+" and "R-": the stepped address stays in the field even when its read fails.
void StepAndRead(TCommsForm& f, int step) {
  const auto reg = static_cast<uint8_t>(FieldValue(*f.AddressEdit) + step);
  ShowByte(*f.AddressEdit, reg);
  ReadInto(f, reg);
}

}  // namespace

void TCommsForm::ToBin() {
  int value = 0;
  try {
    value = FieldValue(FollowedField(*this));
  } catch (const platform::EConvertError&) {
    return;  // the labels keep the last value that converted
  }
  const auto bits = BitLabels(*this);
  for (int n = 0; n < 8; ++n) bits[static_cast<size_t>(n)]->SetCaption((value >> n) & 1 ? "1" : "0");
}

void TCommsForm::ToHex() {
  int value = 0;
  const auto bits = BitLabels(*this);
  for (int n = 0; n < 8; ++n)
    if (bits[static_cast<size_t>(n)]->Caption() == "1") value |= 1 << n;
  ShowByte(FollowedField(*this), static_cast<uint8_t>(value));  // its OnChange runs ToBin
}

void TCommsForm::Bit7LblClick(TObject* Sender) {
  auto* bit = dynamic_cast<platform::TLabel*>(Sender);
  if (!bit) return;
  bit->SetCaption(bit->Caption() == "0" ? "1" : "0");
  ToHex();
}

void TCommsForm::DataLblClick(TObject*) {
  AddressLbl->SetCaption("Adr");
  DataLbl->SetCaption("Data >");
  BitRowTarget = 1;
  ToBin();
}

void TCommsForm::AddressLbl1Click(TObject*) {
  AddressLbl->SetCaption("Adr   >");
  DataLbl->SetCaption("Data");
  BitRowTarget = 0;
  ToBin();
}

void TCommsForm::AddressEditChange(TObject*) {
  if (BitRowTarget == 0) ToBin();
}

void TCommsForm::DataEditChange(TObject*) {
  if (BitRowTarget == 1) ToBin();
}

void TCommsForm::AddressEditKeyDown(TObject*, uint16_t& Key, platform::TShiftState) { forms::FilterHexKeyDown(Key); }

void TCommsForm::AddressEditKeyPress(TObject*, char& Key) { forms::FilterHexKeyPress(Key); }

void TCommsForm::ReadBtnClick(TObject*) {
  RunCommand([this] { ReadInto(*this, FieldValue(*AddressEdit)); });
}

void TCommsForm::ReadNextBtnClick(TObject*) {
  RunCommand([this] { StepAndRead(*this, +1); });
}

void TCommsForm::ReadPrevBtnClick(TObject*) {
  RunCommand([this] { StepAndRead(*this, -1); });
}

// Write, OR and AND convert both fields before the first byte goes out.
void TCommsForm::WriteBtnClick(TObject*) {
  RunCommand([this] {
    const uint8_t reg = FieldValue(*AddressEdit);
    const uint8_t value = FieldValue(*DataEdit);
    Report(ProgrammerLink::RegWrite(reg, value));
  });
}

void TCommsForm::OrBtnClick(TObject*) {
  RunCommand([this] {
    const uint8_t reg = FieldValue(*AddressEdit);
    const uint8_t value = FieldValue(*DataEdit);
    Report(ProgrammerLink::RegOr(reg, value));
  });
}

void TCommsForm::AndBtnClick(TObject*) {
  RunCommand([this] {
    const uint8_t reg = FieldValue(*AddressEdit);
    const uint8_t value = FieldValue(*DataEdit);
    Report(ProgrammerLink::RegAnd(reg, value));
  });
}

void TCommsForm::CommsFormCreate(TObject*) { BitRowTarget = 1; }

void TCommsForm::CommsFormShow(TObject*) {
  SetTop(CommsFormTop);
  SetLeft(CommsFormLeft);
}

void TCommsForm::CommsFormClose(TObject*, platform::TCloseAction&) {
  CommsFormTop = Top();
  CommsFormLeft = Left();
}

void TCommsForm::Publish(platform::FormClass<TCommsForm>& c) {
  FORM_FIELD(c, TCommsForm, AddressLbl);
  FORM_FIELD(c, TCommsForm, AddressEdit);
  FORM_FIELD(c, TCommsForm, DataLbl);
  FORM_FIELD(c, TCommsForm, DataEdit);
  FORM_FIELD(c, TCommsForm, Bevel1);
  FORM_FIELD(c, TCommsForm, Bit7Lbl);
  FORM_FIELD(c, TCommsForm, Bit6Lbl);
  FORM_FIELD(c, TCommsForm, Bit5Lbl);
  FORM_FIELD(c, TCommsForm, Bit4Lbl);
  FORM_FIELD(c, TCommsForm, Bit3Lbl);
  FORM_FIELD(c, TCommsForm, Bit2Lbl);
  FORM_FIELD(c, TCommsForm, Bit1Lbl);
  FORM_FIELD(c, TCommsForm, Bit0Lbl);
  FORM_FIELD(c, TCommsForm, ReadBtn);
  FORM_FIELD(c, TCommsForm, ReadNextBtn);
  FORM_FIELD(c, TCommsForm, ReadPrevBtn);
  FORM_FIELD(c, TCommsForm, WriteBtn);
  FORM_FIELD(c, TCommsForm, OrBtn);
  FORM_FIELD(c, TCommsForm, AndBtn);
  FORM_HANDLER(c, TCommsForm, Bit7LblClick);
  FORM_HANDLER(c, TCommsForm, DataLblClick);
  FORM_HANDLER(c, TCommsForm, AddressLbl1Click);
  FORM_HANDLER(c, TCommsForm, AddressEditChange);
  FORM_HANDLER(c, TCommsForm, DataEditChange);
  FORM_HANDLER(c, TCommsForm, AddressEditKeyDown);
  FORM_HANDLER(c, TCommsForm, AddressEditKeyPress);
  FORM_HANDLER(c, TCommsForm, ReadBtnClick);
  FORM_HANDLER(c, TCommsForm, ReadNextBtnClick);
  FORM_HANDLER(c, TCommsForm, ReadPrevBtnClick);
  FORM_HANDLER(c, TCommsForm, WriteBtnClick);
  FORM_HANDLER(c, TCommsForm, OrBtnClick);
  FORM_HANDLER(c, TCommsForm, AndBtnClick);
  FORM_HANDLER(c, TCommsForm, CommsFormCreate);
  FORM_HANDLER(c, TCommsForm, CommsFormShow);
  FORM_HANDLER(c, TCommsForm, CommsFormClose);
}

void CommsUnitInit() {
  CommsForm = nullptr;
  BitRowTarget = 0;
  CommsFormTop = 0;
  CommsFormLeft = 0;
  ChipOperationRunning = false;
  platform::FormRegistry::Register(forms::CommsFormDef());
}

}  // namespace comms
