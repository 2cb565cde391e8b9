// The oscillator calibration file: the word at the part's last program
// address saved as one record and the end record, and loaded back.
#include <string>
#include <vector>

#include "FilesFixture.h"

namespace filestest {
namespace {

class Oscal : public FilesTest {
 protected:
  void SaveTo(const std::string& path) {
    ws.ExpectSaveDialog().Accept(path);
    ASSERT_TRUE(ws.Click(*Main().SaveOscalMenuItem));
  }
  // File > Load Osccal on `path`; the box it must show (`fault`: the error
  // box of a file that is not read whole, naming this line and fault).
  void LoadFrom(const std::string& path, bool found, const std::string& fault = "") {
    ws.ExpectOpenDialog().Accept(path);
    if (!fault.empty())
      ws.ExpectMessage(path + "\n" + fault + "\nThe file was not loaded; nothing was changed.")
          .OfType(TMsgDlgType::mtError)
          .WithButtons(platform::mbOK);
    else if (found)
      ws.ExpectMessage("Oscal Value Loaded...").OfType(TMsgDlgType::mtInformation).WithButtons(platform::mbOK);
    else
      ws.ExpectMessage("Oscal Record NOT Found!...").OfType(TMsgDlgType::mtWarning).WithButtons(platform::mbOK);
    ASSERT_TRUE(ws.Click(*Main().LoadOscalMenuItem));
  }
};

TEST_F(Oscal, SaveWritesTheLastWordAndTheEndRecord) {
  const struct {
    const char* part;
    unsigned last;
    const char* cell;
    const char* record;
  } cases[] = {
      {"12f629/675", 0x03FF, "3480", ":0207FE00803445"},
      {"12c508/518", 0x01FF, "0C50", ":0203FE00500CA1"},
      {"12ce674", 0x07FF, "34ab", ":020FFE00ab3412"},  // the cell's digits as spelled
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.part);
    Use(c.part);
    SetProgCell(c.last, c.cell);
    Main().SaveDialog1->SetFileName(Path("kept.hex"));
    SaveTo(Path("osccal.hex"));
    EXPECT_EQ(Read(Path("osccal.hex")), std::string(c.record) + "\n:00000001FF\n");
    EXPECT_EQ(Main().SaveDialog1->FileName(), Path("kept.hex"));
  }
  EXPECT_TRUE(ws.Boxes().empty()) << "no message after a save";
}

TEST_F(Oscal, LoadPutsTheWordBackIntoTheImageAndTheField) {
  Use("12f629/675");
  const std::string file = Put("osccal.hex", ":0207FE00803445\n:00000001FF\n");
  Main().OpenDialog1->SetFileName(Path("program.hex"));
  LoadFrom(file, true);
  EXPECT_EQ(ProgCell(0x03FF), "3480");
  EXPECT_EQ(Main().OscalMaskEdit->Text(), "80");
  EXPECT_EQ(Main().OpenDialog1->FileName(), Path("program.hex")) << "the open dialog's name is put back";

  // Another part's last address is elsewhere: nothing found, nothing changed.
  Use("12c508/518");
  SetProgCell(0x01FF, "0C11");
  Main().OscalMaskEdit->SetText("11");
  LoadFrom(file, false);
  EXPECT_EQ(ProgCell(0x01FF), "0C11");
  EXPECT_EQ(Main().OscalMaskEdit->Text(), "11");
}

// In a whole program's file only a record that starts at the last address
// counts; the reading ends at the end record. A file with a bad line, or
// without its end record, changes nothing wherever the record stands.
TEST_F(Oscal, OnlyARecordThatStartsAtTheLastAddressIsTaken) {
  Use("12f629/675");
  const std::string early = Words(0x03FC, {1, 2, 3, 0x3455});  // runs over 3FFh
  const std::string at = Words(0x03FF, {0x34c4});
  const std::string later = Words(0x03FF, {0x3490});
  const struct {
    std::vector<std::string> lines;
    const char* cell;  // empty: not found
    const char* field;
    const char* fault = "";  // the file is refused
  } cases[] = {
      {{Words(0, {0x2805}), early, ":00000001FF"}, "", ""},
      {{Words(0, {0x2805}), early, at, Words(0x2007, {0x31C4}), ":00000001FF"}, "34C4", "C4"},
      {{at, later, ":00000001FF"}, "3490", "90"},
      {{":0207fe00c43401", ":00000001FF"},
       "34c4",
       "C4"},  // the cell as spelled, the field upper case              // the last one read counts
      {{Words(0, {1}), ":00000001FF", at}, "", ""},            // after the end record
      {{Words(0, {1}), "", at, ":00000001FF"}, "34C4", "C4"},  // an empty line carries nothing
      {{at, "garbage", ":00000001FF"}, "", "", "Line 2: the byte count is not hexadecimal: column 3 holds \"r\"."},
      {{at}, "", "", "The file ends after line 1 without an end record (:00000001FF): it may be cut off."},
      {{":020000040000FA", at, ":00000001FF"}, "34C4", "C4"},  // INHX32's upper address 0
      {{":020000040001F9", at, ":00000001FF"}, "", ""},        // byte 107FEh: not the program image
  };
  for (const auto& c : cases) {
    std::string text;
    for (const std::string& l : c.lines) text += l + "\n";
    SCOPED_TRACE(text);
    SetProgCell(0x03FF, "3FFF");
    Main().OscalMaskEdit->SetText("FF");
    const bool found = *c.cell != 0;
    LoadFrom(Put("program.hex", text), found, c.fault);
    EXPECT_EQ(ProgCell(0x03FF), found ? c.cell : "3FFF");
    EXPECT_EQ(Main().OscalMaskEdit->Text(), found ? c.field : "FF");
  }
}

TEST_F(Oscal, ASaveThatFailsLeavesTheOldFileWhole) {
  Use("12f629/675");
  const std::string old = Put("osccal.hex", ":0207FE00803445\n:00000001FF\n");
  SetProgCell(0x03FF, "34G0");
  ws.ExpectSaveDialog().Accept(old);
  ws.ExpectException("Program memory address 03FFh: \"34G0\" is not a hexadecimal number");
  ASSERT_TRUE(ws.Click(*Main().SaveOscalMenuItem));
  ws.VerifyExpectations();
  EXPECT_EQ(Read(old), ":0207FE00803445\n:00000001FF\n");
  EXPECT_EQ(Names(), std::vector<std::string>{"osccal.hex"});
}

TEST_F(Oscal, CancellingEitherDialogChangesNothing) {
  Use("12f629/675");
  Main().OpenDialog1->SetFileName(Path("open.hex"));
  Main().SaveDialog1->SetFileName(Path("save.hex"));
  SetProgCell(0x03FF, "3480");
  ws.ExpectSaveDialog().Cancel();
  ASSERT_TRUE(ws.Click(*Main().SaveOscalMenuItem));
  ws.ExpectOpenDialog().Cancel();
  ASSERT_TRUE(ws.Click(*Main().LoadOscalMenuItem));
  EXPECT_EQ(ws.Dialogs()[0].fileName, Path("save.hex"));
  EXPECT_EQ(ws.Dialogs()[1].fileName, Path("open.hex"));
  EXPECT_EQ(Main().OpenDialog1->FileName(), Path("open.hex"));
  EXPECT_EQ(Main().SaveDialog1->FileName(), Path("save.hex"));
  EXPECT_EQ(ProgCell(0x03FF), "3480");
  EXPECT_TRUE(Names().empty());
  EXPECT_TRUE(ws.Boxes().empty());
}

}  // namespace
}  // namespace filestest
