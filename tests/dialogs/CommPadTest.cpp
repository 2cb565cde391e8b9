// The Comm Pad without the line: its window, the bit row, the key filters and
// where it comes back when shown again.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "platform/services/Conversions.h"
#include "tests/dialogs/DialogsFixture.h"

namespace {

using namespace platform;
using comms::TCommsForm;

// The window as created, still hidden.
class CommPadWindow : public dt::WindowsTest {
 protected:
  // Valid only while the fixture's windows are started; SetUp creates the form and TearDown resets
  // the platform.
  static TCommsForm& pad() { return *comms::CommsForm; }

  // The bit row as a text, bit 7 first ("00001010").
  std::string Bits() const {
    std::string s;
    for (TLabel* l : {pad().Bit7Lbl, pad().Bit6Lbl, pad().Bit5Lbl, pad().Bit4Lbl, pad().Bit3Lbl, pad().Bit2Lbl,
                      pad().Bit1Lbl, pad().Bit0Lbl})
      s += l->Caption();
    return s;
  }
  // Ordered bit 0 first, the reverse of Bits, so index n is the label for the value 1 << n.
  std::array<TLabel*, 8> BitLabels() const {
    return {pad().Bit0Lbl, pad().Bit1Lbl, pad().Bit2Lbl, pad().Bit3Lbl,
            pad().Bit4Lbl, pad().Bit5Lbl, pad().Bit6Lbl, pad().Bit7Lbl};
  }
};

// The window shown, for the user's clicks and keys.
class CommPadTest : public CommPadWindow {
 protected:
  // Only this fixture shows the window; CommPadWindow keeps it hidden so it can be checked as
  // created.
  void SetUp() override {
    CommPadWindow::SetUp();
    pad().Show();
  }
};

// One control's expected kind, bounds, texts and tab order.
struct Placed {
  const char* name;
  Kind kind;
  int left, top, width, height;
  const char* text;  // caption, or an edit's text
  // The expected hint text; empty for controls without one.
  const char* hint;
  int tabOrder;  // -1: none given
};

// Looks the control up by name and checks that it sits directly on the form. It then checks its
// kind, bounds, text, hint and tab order, and that it is enabled and visible. A failed ASSERT
// returns only from this helper, so the caller's loop goes on with the next control.
void ExpectPlaced(const TForm& form, const Placed& p) {
  SCOPED_TRACE(p.name);
  auto* c = dynamic_cast<TControl*>(form.FindComponent(p.name));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->GetKind(), p.kind);
  EXPECT_EQ(c->Parent(), &form);
  EXPECT_EQ(c->Left(), p.left);
  EXPECT_EQ(c->Top(), p.top);
  EXPECT_EQ(c->Width(), p.width);
  EXPECT_EQ(c->Height(), p.height);
  // A control that casts to TEdit is compared by its text, any other by its caption.
  if (auto* e = dynamic_cast<TEdit*>(c))
    EXPECT_EQ(e->Text(), p.text);
  else
    EXPECT_EQ(c->Caption(), p.text);
  EXPECT_EQ(c->Hint(), p.hint);
  EXPECT_EQ(c->TabOrder(), p.tabOrder);
  EXPECT_TRUE(c->Enabled());
  EXPECT_TRUE(c->Visible());
}

TEST_F(CommPadWindow, WindowIsBuiltAsDefined) {
  EXPECT_EQ(pad().Caption(), "CommsForm");
  EXPECT_EQ(pad().BorderStyle(), TBorderStyle::bsSingle);
  EXPECT_EQ(pad().Position(), TPosition::poDesigned);
  EXPECT_EQ(pad().Left(), 739);
  EXPECT_EQ(pad().Top(), 520);
  EXPECT_EQ(pad().ClientWidth(), 109);
  EXPECT_EQ(pad().ClientHeight(), 156);
  EXPECT_EQ(pad().MinWidth(), 109);
  EXPECT_EQ(pad().MaxWidth(), 109);
  EXPECT_EQ(pad().MinHeight(), 156);
  EXPECT_EQ(pad().MaxHeight(), 156);
  EXPECT_TRUE(pad().FixedSize());
  EXPECT_EQ(pad().Icon(), "");
  EXPECT_FALSE(pad().ShowHint());
  EXPECT_FALSE(pad().Showing()) << "created hidden";

  const Placed controls[] = {
      {"AddressLbl", Kind::Label, 9, 13, 41, 17, "Adr", "", -1},
      {"AddressEdit", Kind::MaskEdit, 64, 8, 32, 23, "00", "", 9},
      {"DataLbl", Kind::Label, 9, 38, 41, 17, "Data  >", "", -1},
      {"DataEdit", Kind::MaskEdit, 64, 32, 32, 23, "00", "", 8},
      {"Bevel1", Kind::Bevel, 9, 64, 89, 24, "", "", -1},
      {"Bit7Lbl", Kind::Label, 19, 71, 9, 17, "0", "", -1},
      {"Bit6Lbl", Kind::Label, 27, 71, 10, 17, "0", "", -1},
      {"Bit5Lbl", Kind::Label, 35, 71, 8, 17, "0", "", -1},
      {"Bit4Lbl", Kind::Label, 43, 71, 8, 17, "0", "", -1},
      {"Bit3Lbl", Kind::Label, 59, 71, 9, 17, "0", "", -1},
      {"Bit2Lbl", Kind::Label, 67, 71, 9, 17, "0", "", -1},
      {"Bit1Lbl", Kind::Label, 75, 71, 8, 17, "0", "", -1},
      {"Bit0Lbl", Kind::Label, 83, 71, 8, 17, "0", "", -1},
      {"ReadBtn", Kind::SpeedButton, 7, 96, 23, 22, "R", "Read", -1},
      {"ReadNextBtn", Kind::SpeedButton, 32, 96, 35, 22, "R+", "Read Next", -1},
      {"ReadPrevBtn", Kind::SpeedButton, 65, 96, 35, 22, "R-", "Read Previous", -1},
      {"WriteBtn", Kind::SpeedButton, 7, 124, 23, 22, "W", "Write", -1},
      {"OrBtn", Kind::SpeedButton, 32, 124, 35, 22, "Or", "Or", -1},
      {"AndBtn", Kind::SpeedButton, 65, 124, 35, 22, "And", "And", -1},
  };
  // The count must equal the table's length, so the form holds no control the table leaves out.
  EXPECT_EQ(pad().Components().size(), std::size(controls));
  for (const Placed& p : controls) ExpectPlaced(pad(), p);

  for (TMaskEdit* e : {pad().AddressEdit, pad().DataEdit}) {
    SCOPED_TRACE(e->Name());
    EXPECT_EQ(e->EditMask(), "AA;1;_");
    EXPECT_EQ(e->MaxLength(), 2);
    EXPECT_EQ(e->CharCase(), TEditCharCase::ecUppercase);
  }
  // Each button carries a hint text, but none of them is shown.
  for (TControl* b : {static_cast<TControl*>(pad().ReadBtn), static_cast<TControl*>(pad().ReadNextBtn),
                      static_cast<TControl*>(pad().ReadPrevBtn), static_cast<TControl*>(pad().WriteBtn),
                      static_cast<TControl*>(pad().OrBtn), static_cast<TControl*>(pad().AndBtn)})
    EXPECT_FALSE(b->EffectiveShowHint()) << b->Name() << ": hints are kept, not shown";
}

TEST_F(CommPadTest, StartsWithTheBitRowOnTheDataField) {
  // Target 1 is the data field; the window's creation sets it, and the marker ">" sits on the data
  // label.
  EXPECT_EQ(comms::BitRowTarget, 1);
  EXPECT_EQ(pad().AddressLbl->Caption(), "Adr");
  EXPECT_EQ(pad().DataLbl->Caption(), "Data  >");
  EXPECT_EQ(Bits(), "00000000");
  pad().DataEdit->SetText("C3");
  // C3h = 11000011.
  EXPECT_EQ(Bits(), "11000011");
}

TEST_F(CommPadTest, MarkerLabelsChooseTheFollowedField) {
  pad().AddressEdit->SetText("3A");
  pad().DataEdit->SetText("C5");
  struct Step {
    // A member pointer lets one table click either label.
    TLabel* TCommsForm::*label;
    const char *adrCaption, *dataCaption;
    int target;
    const char* bits;
  };
  // Target 0 is the address field and 1 the data field. After a click the captions differ from
  // those at creation: "Adr   >" or "Data >" carries the marker, and the other label loses it. A
  // second click on the same label changes nothing. The row shows 3Ah = 00111010 or C5h =
  // 11000101.
  const Step steps[] = {
      {&TCommsForm::AddressLbl, "Adr   >", "Data", 0, "00111010"},
      {&TCommsForm::AddressLbl, "Adr   >", "Data", 0, "00111010"},  // again: the same, refreshed
      {&TCommsForm::DataLbl, "Adr", "Data >", 1, "11000101"},
      {&TCommsForm::DataLbl, "Adr", "Data >", 1, "11000101"},
      {&TCommsForm::AddressLbl, "Adr   >", "Data", 0, "00111010"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE((pad().*s.label)->Name());
    ASSERT_TRUE(ws.Click(*(pad().*s.label)));
    EXPECT_EQ(pad().AddressLbl->Caption(), s.adrCaption);
    EXPECT_EQ(pad().DataLbl->Caption(), s.dataCaption);
    EXPECT_EQ(comms::BitRowTarget, s.target);
    EXPECT_EQ(Bits(), s.bits);
  }
}

TEST_F(CommPadTest, ABitClickTogglesOneBitOfTheFollowedField) {
  for (int target : {1, 0}) {
    ASSERT_TRUE(ws.Click(target == 1 ? *pad().DataLbl : *pad().AddressLbl));
    TMaskEdit& followed = target == 1 ? *pad().DataEdit : *pad().AddressEdit;
    TMaskEdit& other = target == 1 ? *pad().AddressEdit : *pad().DataEdit;
    followed.SetText("00");
    other.SetText("5A");
    // For each bit n, the first click sets it alone, so bit 4 gives "10", and the second click
    // clears it again. The field the row does not follow keeps "5A" throughout.
    for (int n = 0; n < 8; ++n) {
      SCOPED_TRACE("target " + std::to_string(target) + ", bit " + std::to_string(n));
      TLabel& bit = *BitLabels()[static_cast<size_t>(n)];
      ASSERT_TRUE(ws.Click(bit));
      EXPECT_EQ(followed.Text(), IntToHex(1 << n, 2));
      EXPECT_EQ(bit.Caption(), "1");
      ASSERT_TRUE(ws.Click(bit));
      EXPECT_EQ(followed.Text(), "00");
      EXPECT_EQ(bit.Caption(), "0");
      EXPECT_EQ(other.Text(), "5A") << "the field the row does not follow stays";
    }
  }
  ASSERT_TRUE(ws.Click(*pad().DataLbl));
  pad().DataEdit->SetText("00");
  ASSERT_TRUE(ws.Click(*pad().Bit0Lbl));
  ASSERT_TRUE(ws.Click(*pad().Bit7Lbl));
  ASSERT_TRUE(ws.Click(*pad().Bit4Lbl));
  // From 00h, bits 0, 7 and 4 give 01h + 80h + 10h = 91h.
  EXPECT_EQ(pad().DataEdit->Text(), "91");
  EXPECT_EQ(Bits(), "10010001");
}

TEST_F(CommPadTest, ToHexCountsOnlyLabelsReadingOne) {
  pad().DataEdit->SetText("FF");
  pad().Bit0Lbl->SetCaption("0");
  pad().Bit5Lbl->SetCaption("x");
  pad().Bit6Lbl->SetCaption("");
  // Only labels reading "1" count. With FFh shown and bits 0, 5 and 6 changed, bits 7, 4, 3, 2 and
  // 1 remain: 80h + 10h + 8h + 4h + 2h = 9Eh.
  pad().ToHex();
  EXPECT_EQ(pad().DataEdit->Text(), "9E");
  EXPECT_EQ(Bits(), "10011110") << "the field's change rewrote the row from the new value";

  // A click on a label with any caption but "0" makes it "0".
  pad().Bit3Lbl->SetCaption("?");
  // "?" is not "0", so the click writes "0" and bit 3 drops out: 9Eh - 8h = 96h.
  ASSERT_TRUE(ws.Click(*pad().Bit3Lbl));
  EXPECT_EQ(pad().Bit3Lbl->Caption(), "0");
  EXPECT_EQ(pad().DataEdit->Text(), "96");

  // Setting the global directly moves no marker; ToBin then rewrites the row from the address
  // field: 12h = 00010010.
  comms::BitRowTarget = 0;
  pad().AddressEdit->SetText("12");
  pad().ToBin();
  EXPECT_EQ(Bits(), "00010010");
}

TEST_F(CommPadTest, TheUnfollowedFieldLeavesTheRowAlone) {
  pad().DataEdit->SetText("0F");
  pad().AddressEdit->SetText("F0");
  EXPECT_EQ(Bits(), "00001111");
  // After the switch the row shows the address F0h, and a new data value no longer reaches it.
  ASSERT_TRUE(ws.Click(*pad().AddressLbl));
  EXPECT_EQ(Bits(), "11110000");
  pad().DataEdit->SetText("AA");
  EXPECT_EQ(Bits(), "11110000");
}

TEST_F(CommPadTest, AFollowedFieldThatIsNotHexKeepsTheLastBits) {
  for (const char* text : {"G_", "__", "5_", "_5", "ZZ"}) {
    SCOPED_TRACE(text);
    ASSERT_TRUE(ws.Click(*pad().DataLbl));
    pad().DataEdit->SetText("5A");
    // Each text holds a character that is not a hex digit, so the row keeps the bits of 5Ah,
    // 01011010.
    pad().DataEdit->SetText(text);
    EXPECT_EQ(pad().DataEdit->Text(), text);
    EXPECT_EQ(Bits(), "01011010");
    ASSERT_TRUE(ws.Click(*pad().DataLbl));  // a refresh does not convert either
    EXPECT_EQ(Bits(), "01011010");
    // The row still edits: its own value, one bit changed, goes into the field.
    ASSERT_TRUE(ws.Click(*pad().Bit0Lbl));
    // 5Ah with bit 0 set is 5Bh.
    EXPECT_EQ(pad().DataEdit->Text(), "5B");
    EXPECT_EQ(Bits(), "01011011");
  }
  EXPECT_TRUE(ws.Boxes().empty());
}

TEST_F(CommPadTest, KeyFiltersDiscardBackspaceAndPassOnlyHexDigits) {
  for (int k = 0; k < 256; ++k) {
    char key = static_cast<char>(k);
    pad().AddressEditKeyPress(pad().AddressEdit, key);
    // Hex digits of either case pass the key-press filter, and so do codes 25h and 27h; every
    // other character comes back as '\0'.
    const bool hex = (k >= '0' && k <= '9') || (k >= 'A' && k <= 'F') || (k >= 'a' && k <= 'f');
    const bool pass = hex || k == 0x25 || k == 0x27;
    EXPECT_EQ(key, pass ? static_cast<char>(k) : '\0') << "character " << k;
  }
  for (uint16_t code : {VK_BACK, VK_DELETE, VK_LEFT, VK_RIGHT, VK_TAB, uint16_t{'A'}, uint16_t{'0'}}) {
    uint16_t key = code;
    // The key-down filter zeroes only Backspace and passes the other keys; the handler is driven
    // here with the data field as sender.
    pad().AddressEditKeyDown(pad().DataEdit, key, 0);
    EXPECT_EQ(key, code == VK_BACK ? 0 : code) << "key " << code;
  }

  // Through the fields, as the user types.
  for (TMaskEdit* e : {pad().AddressEdit, pad().DataEdit}) {
    SCOPED_TRACE(e->Name());
    // Typing from position 0 overwrites both positions, and the lower-case "f" comes out upper
    // case.
    ASSERT_TRUE(ws.SetCursor(*e, 0));
    ASSERT_TRUE(ws.Type(*e, "3f"));
    EXPECT_EQ(e->Text(), "3F");
    ASSERT_TRUE(ws.KeyDown(*e, VK_BACK));
    EXPECT_EQ(e->Text(), "3F") << "Backspace does nothing";
    ASSERT_TRUE(ws.SetCursor(*e, 0));
    // None of these characters reaches the text, so the cursor stays at 0.
    ASSERT_TRUE(ws.Type(*e, "gZ -%'"));
    EXPECT_EQ(e->Text(), "3F") << "nothing but hex digits gets in";
    // With the cursor still at 0, "a" overwrites the "3" and gives "AF".
    ASSERT_TRUE(ws.Type(*e, "a"));
    EXPECT_EQ(e->Text(), "AF");
  }
  // The data field has been followed since creation, so AFh shows as 10101111.
  EXPECT_EQ(Bits(), "10101111") << "typing in the followed field moves the row";
}

TEST_F(CommPadWindow, ShowPlacesTheWindowWhereItWasClosed) {
  // The stored position is applied when the form is shown.
  comms::CommsFormTop = 120;
  comms::CommsFormLeft = 340;
  pad().Show();
  EXPECT_TRUE(pad().Showing());
  EXPECT_EQ(pad().Top(), 120);
  EXPECT_EQ(pad().Left(), 340);

  pad().DataEdit->SetText("81");
  ASSERT_TRUE(ws.Click(*pad().AddressLbl));
  pad().AddressEdit->SetText("7E");
  // Left 610 and top 455, as the close below stores them.
  pad().UserMoved(610, 455);
  // The main window is the fixture's TStubMain, so closing the pad only hides it and the
  // application keeps running; the close stores the window's position.
  ASSERT_TRUE(ws.CloseByFrame(pad()));
  EXPECT_FALSE(pad().Showing());
  EXPECT_FALSE(Application().Terminated());
  EXPECT_EQ(comms::CommsFormTop, 455);
  EXPECT_EQ(comms::CommsFormLeft, 610);

  // Moving the hidden window to 0,0 shows that Show takes the stored position, not the current
  // bounds.
  pad().SetBounds(0, 0, pad().Width(), pad().Height());
  pad().Show();
  EXPECT_EQ(pad().Top(), 455);
  EXPECT_EQ(pad().Left(), 610);
  // Only hidden in between: fields, row and marker as they were.
  EXPECT_EQ(pad().AddressEdit->Text(), "7E");
  EXPECT_EQ(pad().DataEdit->Text(), "81");
  EXPECT_EQ(comms::BitRowTarget, 0);
  EXPECT_EQ(pad().AddressLbl->Caption(), "Adr   >");
  EXPECT_EQ(Bits(), "01111110");

  // Settings loaded at start-up apply at the first showing as well.
  pad().Close();
  comms::CommsFormTop = 0;
  comms::CommsFormLeft = 0;
  // Zero is applied like any other stored position.
  pad().Show();
  EXPECT_EQ(pad().Top(), 0);
  EXPECT_EQ(pad().Left(), 0);
}

TEST_F(CommPadWindow, UnitInitStartsAfresh) {
  comms::BitRowTarget = 0;
  comms::CommsFormTop = 5;
  comms::CommsFormLeft = 6;
  comms::ChipOperationRunning = true;
  // Stopping resets the platform before the unit is initialised again.
  win.Stop();
  // Initialisation clears the form pointer, the stored position and the busy flag, and leaves the
  // form's definition registered.
  comms::CommsUnitInit();
  EXPECT_EQ(comms::CommsForm, nullptr);
  EXPECT_EQ(comms::CommsFormTop, 0);
  EXPECT_EQ(comms::CommsFormLeft, 0);
  EXPECT_FALSE(comms::ChipOperationRunning);
  ASSERT_NE(FormRegistry::Find("TCommsForm", "FORMDATA"), nullptr);
  win.Start();
  // Checked only after Start, which creates the form again.
  EXPECT_EQ(comms::BitRowTarget, 1) << "set by the window's creation";
}

}  // namespace
