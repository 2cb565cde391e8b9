// Saving Intel HEX files: the exact bytes of a saved file, the ranges, the
// address check before the dialog, and a failing save leaving the old file whole.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "FilesFixture.h"
#include "tests/services/LongPath.h"

namespace filestest {
namespace {

using toviku::ConfigWord;
using toviku::IDCode;

class HexSave : public FilesTest {
 protected:
  // The configuration field's word, shown on the controls as a load shows it.
  static void ShowConfig(uint16_t word) {
    ConfigWord = word;
    Main().ConfigMaskEdit->SetText(platform::IntToHex(word, 4));
    Main().ConfigToControls();
  }
  // The records of program words a .. b as the save must cut them: eight a line, the rest last.
  static std::string ProgramLines(unsigned a, unsigned b) {
    std::string s;
    for (; a <= b; a += 8) {
      std::vector<unsigned> bytes;
      for (unsigned w = a; w <= b && w < a + 8; ++w) {
        const unsigned v = static_cast<unsigned>(platform::StrToInt("$" + ProgCell(w)));
        bytes.push_back(v & 0xFF);
        bytes.push_back(v >> 8);
      }
      s += Record(2 * a, 0, bytes) + "\n";
    }
    return s;
  }
};

// The example of a 16F84 with only the configuration word ticked.
TEST_F(HexSave, TheConfigurationWordAlone) {
  Use("16f84");
  Targets(false, false, true, false);
  ShowConfig(0x3FF1);
  ConfigWord = 0;  // the save rebuilds it from the controls
  Save(Path("cfg.hex"));
  EXPECT_EQ(Read(Path("cfg.hex")), ":02400E00F13F80\n:00000001FF\n");
  EXPECT_EQ(ConfigWord, 0x3FF1);
  EXPECT_EQ(Main().Caption(), Caption("cfg.hex"));
}

TEST_F(HexSave, ProgramRangesAreCutIntoRecordsOfEightWords) {
  Use("16f84");
  Targets(true, false, false, false);
  for (unsigned a = 0; a < 0x20; ++a) SetProgCell(a, platform::IntToHex(0x1000 + a * 0x11, 4));
  const struct {
    const char* start;
    const char* end;
    std::string records;
  } cases[] = {
      {"0000", "0000", Words(0, {0x1000}) + "\n"},  // one word
      {"0010", "000F", ""},                         // start one past the end: none
      {"0000", "0011", ProgramLines(0, 0x11)},
      {"0003", "000A", ProgramLines(3, 0x0A)},  // eight words, not aligned
      {"0005", "0006", ProgramLines(5, 6)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.start) + "-" + c.end);
    SetRanges(c.start, c.end, "00", "3F");
    Save(Path("prog.hex"));
    EXPECT_EQ(Read(Path("prog.hex")), c.records + ":00000001FF\n");
  }
  // 0000-0011: records of 8, 8 and 2 words.
  EXPECT_EQ(ProgramLines(0, 0x11).substr(0, 9), ":10000000");
  EXPECT_EQ(ProgramLines(0, 0x11).substr(44, 9), ":10001000");
  EXPECT_EQ(ProgramLines(0, 0x11).substr(2 * 44, 9), ":04002000");
}

TEST_F(HexSave, TheWholeEepromOfAPartWith256Bytes) {
  Use("16f876a/877a");
  Targets(false, true, false, false);
  for (unsigned e = 0; e < 256; ++e) SetDataCell(e, platform::IntToHex(255 - e, 2));
  SetRanges("0000", "1FFF", "00", "FF");
  Save(Path("eeprom.hex"));
  std::string expected;
  for (unsigned e = 0; e < 256; e += 8) {
    std::vector<unsigned> bytes;
    for (unsigned i = 0; i < 8; ++i) bytes.insert(bytes.end(), {255 - e - i, 0});
    expected += Record(0x4200 + 2 * e, 0, bytes) + "\n";
  }
  EXPECT_EQ(Read(Path("eeprom.hex")), expected + ":00000001FF\n");
  EXPECT_EQ(expected.substr(expected.rfind(':', expected.size() - 2), 7), ":1043F0");
}

// Program, EEPROM, configuration and ID records in this order; data digits as
// the cells spell them, every computed field upper case; the ID from IDCode,
// not from its field.
TEST_F(HexSave, EveryAreaInItsOrderWithTheCellsDigitsAsSpelled) {
  Use("16f628a");
  Targets(true, true, true, true);
  SetProgCell(0, "28ab");
  SetProgCell(1, "3FfF");
  SetDataCell(0, "c4");
  SetDataCell(1, "07");
  ShowConfig(0x3F18);
  IDCode = 0x1A2B;
  Main().IDCodeMaskEdit->SetText("FFFF");
  SetRanges("0000", "0001", "00", "01");
  Save(Path("all.hex"));
  EXPECT_EQ(Read(Path("all.hex")),
            ":04000000ab28fF3FEB\n"
            ":04420000c4000700EF\n"
            ":02400E00183F59\n"
            ":0840000001000A0002000B00A0\n"
            ":00000001FF\n");
  EXPECT_EQ(Main().IDCodeMaskEdit->Text(), "FFFF");
}

// The band-gap bits 13-12 of these parts show on no control: the saved word
// carries them as 00, whatever the field shows.
TEST_F(HexSave, BandGapBitsAreSavedAsZero) {
  Use("12f629/675");
  Targets(false, false, true, false);
  ShowConfig(0x31C4);
  Save(Path("bg.hex"));
  EXPECT_EQ(Read(Path("bg.hex")), Words(0x2007, {0x01C4}) + "\n:00000001FF\n");
  EXPECT_EQ(ConfigWord, 0x01C4);
  EXPECT_EQ(Main().ConfigMaskEdit->Text(), "31C4") << "the field is not changed";
}

// All four fields are converted, whichever areas are ticked, before the dialog.
TEST_F(HexSave, AnAddressFieldThatIsNoNumberStopsTheSaveBeforeTheDialog) {
  Use("16f84");
  Targets(false, false, true, false);
  const std::string ok[] = {"0000", "03FF", "00", "3F"};
  for (int field = 0; field < 4; ++field) {
    SCOPED_TRACE(field);
    std::string f[4] = {ok[0], ok[1], ok[2], ok[3]};
    f[field] = field < 2 ? "0_1_" : "_1";  // blanks of the mask
    SetRanges(f[0], f[1], f[2], f[3]);
    ws.ExpectMessage("Min or Max Address Error!").OfType(TMsgDlgType::mtCustom).WithButtons(platform::mbOK);
    ASSERT_TRUE(ws.Click(*Main().FileSaveMenuItem));
  }
  EXPECT_TRUE(ws.Dialogs().empty());
}

TEST_F(HexSave, CancellingTheDialogWritesNothing) {
  Use("16f84");
  Targets(true, false, false, false);
  const std::string caption = Main().Caption();
  ws.ExpectSaveDialog().Cancel();
  ASSERT_TRUE(ws.Click(*Main().FileSaveMenuItem));
  EXPECT_TRUE(Names().empty());
  EXPECT_EQ(Main().Caption(), caption);
}

// A save that fails part-way (a range off the image, a reversed range, a cell
// that is no number, a path that is a folder) reports the run time's error
// and leaves the old file as it was, with no new file left beside it.
TEST_F(HexSave, AFailingSaveLeavesTheOldFileWhole) {
  Use("16f876a/877a");
  Targets(true, false, true, false);
  const std::string old = Put("old.hex", ":02000000AAAA54\n:00000001FF\n");
  std::filesystem::create_directory(Path("folder.hex"));
  const struct {
    std::string progStart, progEnd, cell, path, error;
  } cases[] = {
      {"1FF0", "2000", "3FFF", old, "Program memory address 2000h is outside the image"},
      {"0010", "000E", "3FFF", old, "Program memory address 2000h is outside the image"},
      {"0000", "0007", "12G4", old, "Program memory address 0000h: \"12G4\" is not a hexadecimal number"},
      {"0000", "0007", "123", old, "Program memory address 0000h: \"123\" is not four hexadecimal digits"},
      {"0000", "0007", "3FFF", Path("folder.hex"),
       "Cannot write file \"" + Path("folder.hex") + "\": Is a directory (error 21)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.progStart + "-" + c.progEnd + " " + c.cell);
    SetProgCell(0, c.cell);
    SetRanges(c.progStart, c.progEnd, "00", "FF");
    ws.ExpectSaveDialog().Accept(c.path);
    ws.ExpectException(c.error);
    ASSERT_TRUE(ws.Click(*Main().FileSaveMenuItem));
    ws.VerifyExpectations();
    EXPECT_EQ(Read(old), ":02000000AAAA54\n:00000001FF\n");
    EXPECT_EQ(Names(), (std::vector<std::string>{"folder.hex", "old.hex"}));
    EXPECT_TRUE(std::filesystem::is_empty(Path("folder.hex")));
  }
}

// A cell that is no number is named in the error report by its image, its
// address and its text, wherever it stands in the ranges; the old file stays.
TEST_F(HexSave, ACellThatIsNoNumberIsNamedInTheErrorReport) {
  Use("16f876a/877a");
  Targets(true, true, false, false);
  const std::string old = Put("old.hex", ":02000000AAAA54\n:00000001FF\n");
  SetRanges("0000", "1FFF", "00", "FF");
  const struct {
    bool data;
    unsigned addr;
    std::string cell, error;
  } cases[] = {
      {false, 0x1A3B, "3F_F", "Program memory address 1A3Bh: \"3F_F\" is not a hexadecimal number"},
      {false, 0x0009, "$3FF", "Program memory address 0009h: \"$3FF\" is not a hexadecimal number"},
      {true, 0xC4, "X1", "Data memory address C4h: \"X1\" is not a hexadecimal number"},
      {true, 0x07, "", "Data memory address 07h: \"\" is not a hexadecimal number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    c.data ? SetDataCell(c.addr, c.cell) : SetProgCell(c.addr, c.cell);
    ws.ExpectSaveDialog().Accept(old);
    ws.ExpectException(c.error);
    ASSERT_TRUE(ws.Click(*Main().FileSaveMenuItem));
    ws.VerifyExpectations();
    EXPECT_EQ(Read(old), ":02000000AAAA54\n:00000001FF\n");
    EXPECT_EQ(Names(), std::vector<std::string>{"old.hex"});
    c.data ? SetDataCell(c.addr, "FF") : SetProgCell(c.addr, "3FFF");
  }
}

// A save over an existing file gives it exactly the new bytes and keeps its
// permissions; a symbolic link stays a link to the file it names.
TEST_F(HexSave, ASaveReplacesTheFileAndKeepsItsPermissionsAndLinks) {
  Use("16f84");
  Targets(false, false, true, false);
  ShowConfig(0x3FF1);
  const std::string target = Put("target.hex", std::string(5000, 'x'));
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  Save(target);
  EXPECT_EQ(Read(target), ":02400E00F13F80\n:00000001FF\n");
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  std::filesystem::create_symlink(target, Path("link.hex"));
  ShowConfig(0x3FF5);
  Save(Path("link.hex"));
  EXPECT_TRUE(std::filesystem::is_symlink(Path("link.hex")));
  EXPECT_EQ(Read(target), ":02400E00F53F7C\n:00000001FF\n");
  EXPECT_EQ(Names(), (std::vector<std::string>{"link.hex", "target.hex"}));
}

// What the writer made reads back into the same words, bytes, configuration
// word and ID code; with "From File" the end fields show the saved ends.
TEST_F(HexSave, ASavedFileLoadsBackAsItWasSaved) {
  Use("16f628a");
  Targets(true, true, true, true);
  for (unsigned a = 0x10; a <= 0x2A; ++a) SetProgCell(a, platform::IntToHex(a * 0x123 & 0x3FFF, 4));
  SetProgCell(0x11, "0abc");
  for (unsigned e = 3; e <= 0x13; ++e) SetDataCell(e, platform::IntToHex(e * 7, 2));
  ShowConfig(0x3F18);
  IDCode = 0xC0DE;
  SetRanges("0010", "002A", "03", "13");
  Save(Path("round.hex"));

  std::vector<std::string> prog, data;
  for (unsigned a = 0x10; a <= 0x2A; ++a) prog.push_back(ProgCell(a));
  for (unsigned e = 3; e <= 0x13; ++e) data.push_back(DataCell(e));
  for (unsigned a = 0x10; a <= 0x2A; ++a) SetProgCell(a, "3FFF");
  for (unsigned e = 3; e <= 0x13; ++e) SetDataCell(e, "FF");
  ShowConfig(0x3FFF);
  IDCode = 0;
  SetRanges("0010", "07FF", "03", "7F");

  EXPECT_TRUE(Load(Path("round.hex")));
  for (unsigned a = 0x10; a <= 0x2A; ++a) EXPECT_EQ(ProgCell(a), prog[a - 0x10]) << a;
  for (unsigned e = 3; e <= 0x13; ++e) EXPECT_EQ(DataCell(e), data[e - 3]) << e;
  EXPECT_EQ(ConfigWord, 0x3F18);
  EXPECT_EQ(IDCode, 0xC0DE);
  EXPECT_EQ(Main().ProgEndMaskEdit->Text(), "002A");
  EXPECT_EQ(Main().DataEndMaskEdit->Text(), "13");
}

// A path longer than 255 bytes is saved and loaded whole: the file of its
// first 255 bytes is neither written over nor read.
TEST_F(HexSave, APathLongerThan255BytesIsSavedAndLoadedWhole) {
  const LongPath p(dir);
  if (!p.Usable()) GTEST_SKIP() << "the temporary folder " << dir.Path() << " leaves no room for a 255-byte cut";
  Use("16f84");
  Targets(false, false, true, false);
  ShowConfig(0x3FF1);
  Save(p.file);
  EXPECT_EQ(Read(p.file), ":02400E00F13F80\n:00000001FF\n");
  EXPECT_EQ(Read(p.cut), LongPath::kOtherText);
  ShowConfig(0x3FFF);
  ASSERT_TRUE(Load(p.file));
  EXPECT_EQ(ConfigWord, 0x3FF1);
  EXPECT_EQ(toviku::HexFileName, p.file);
}

}  // namespace
}  // namespace filestest
