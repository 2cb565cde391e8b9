// Loading Intel HEX files: where each record goes, the missing-records
// warning, what a successful load changes, the address records, and the
// File menu's Load and Reload.
#include <sys/stat.h>

#include <string>
#include <utility>
#include <vector>

#include "FilesFixture.h"

namespace filestest {
namespace {

using toviku::ConfigWord;
using toviku::HexFileName;
using toviku::IDCode;

class HexLoad : public FilesTest {};

// 16F84: program 0000-03FF, EEPROM 00-3F, ID at 2000h, configuration at 2007h.
TEST_F(HexLoad, EveryRecordGoesToTheAreasWhoseTestItPasses) {
  Use("16f84");
  Targets(true, true, true, true);
  const std::string file =
      Put("blink.hex",
          Lines({
              ":020000040000FA",      // no data: stores nothing at word 0
              ":040000000528ff3f91",  // words 2805 and 3fff, spelled in lower case
              // From PMLast - 3: four of the eight words lie past PMLast.
              Words(0x03FC, {0x0101, 0x0202, 0x0303, 0x0404, 0x0505, 0x0606, 0x0707, 0x0808}),
              Words(0x2105, {0x0012, 0x0034}),
              // From DMLast: the second byte lies past it; high bytes unused.
              Words(0x213F, {0x77AB, 0x00CD}), Words(0x2007, {0x3FF1}), Words(0x2000, {0x0001, 0x0002, 0x0003, 0x0004}),
              ":00000001FF", Words(0x0010, {0x1111}),  // after the end: not read
          }));
  ws.ExpectOpenDialog().Accept(file);
  ws.ExpectMessage("File loaded successfully").OfType(TMsgDlgType::mtInformation).WithButtons(platform::mbOK);
  ASSERT_TRUE(ws.Click(*Main().FileOpenMenuItem));
  ASSERT_EQ(ws.Dialogs().size(), 1u);
  EXPECT_EQ(ws.Dialogs()[0].filterIndex, 1) << "Load opens on \"Hex Files\"";

  EXPECT_EQ(ProgCell(0), "2805");
  EXPECT_EQ(ProgCell(1), "3fff") << "digits as the file spells them";
  for (unsigned i = 0; i < 8; ++i) EXPECT_EQ(ProgCell(0x03FC + i), platform::IntToHex(0x0101 * (i + 1), 4)) << i;
  EXPECT_EQ(ProgCell(0x0010), "3FFF");
  EXPECT_EQ(DataCell(0x05), "12");
  EXPECT_EQ(DataCell(0x06), "34");
  EXPECT_EQ(DataCell(0x3F), "AB");
  EXPECT_EQ(DataCell(0x40), "CD");
  EXPECT_EQ(ConfigWord, 0x3FF1);
  EXPECT_EQ(Main().ConfigMaskEdit->Text(), "3FF1");
  EXPECT_FALSE(Main().WatchdogCbx->Checked()) << "the controls show the word read";
  EXPECT_EQ(IDCode, 0x1234);
  EXPECT_EQ(Main().IDCodeMaskEdit->Text(), "1234");

  // Success: the end fields show the highest addresses stored, the start fields stay.
  EXPECT_EQ(Main().ProgStartMaskEdit->Text(), "0000");
  EXPECT_EQ(Main().ProgEndMaskEdit->Text(), "0403");
  EXPECT_EQ(Main().DataEndMaskEdit->Text(), "40");
  EXPECT_EQ(HexFileName, file);
  EXPECT_TRUE(Main().ReLoadMenuItem->Enabled());
  EXPECT_TRUE(Main().SaveProjectAsMenuItem->Enabled());
  EXPECT_EQ(Main().Caption(), Caption("blink.hex"));
}

TEST_F(HexLoad, UntickedAreasTakeNothing) {
  Use("16f84");
  ConfigWord = 0x3FFF;
  IDCode = 0x0ABC;
  Main().IDCodeMaskEdit->SetText("0ABC");
  const std::string file = Put("all.hex", Lines({Words(0x0000, {0x2805}), Words(0x2100, {0x0042}),
                                                 Words(0x2007, {0x3FF1}), Words(0x2000, {1, 2, 3, 4}), ":00000001FF"}));
  const struct {
    bool prog, data, config, id;
  } cases[] = {{true, false, false, false},
               {false, true, false, false},
               {false, false, true, false},
               {false, false, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("ticked: ") + (c.prog ? "program " : "") + (c.data ? "data " : "") +
                 (c.config ? "config " : "") + (c.id ? "id" : ""));
    SetProgCell(0, "3FFF");
    SetDataCell(0, "FF");
    ConfigWord = 0x3FFF;
    IDCode = 0x0ABC;
    Targets(c.prog, c.data, c.config, c.id);
    EXPECT_TRUE(Load(file));
    EXPECT_EQ(ProgCell(0), c.prog ? "2805" : "3FFF");
    EXPECT_EQ(DataCell(0), c.data ? "42" : "FF");
    EXPECT_EQ(ConfigWord, c.config ? 0x3FF1 : 0x3FFF);
    EXPECT_EQ(IDCode, c.id ? 0x1234 : 0x0ABC);
  }
}

// The ID test takes five start addresses; each record read sets the code again.
TEST_F(HexLoad, IdRecordsPackTheLastDigitOfEachWord) {
  Use("16f84");
  Targets(false, false, false, true);
  const struct {
    std::string record;
    bool taken;
    uint16_t id;
  } cases[] = {
      {Words(0x2000, {0x0001, 0x0002, 0x0003, 0x0004}), true, 0x1234},
      {Words(0x2000, {0x00FA, 0x3FFB, 0x000C, 0x000D}), true, 0xABCD},  // only the low nibble counts
      {Words(0x2000, {0x0007}), true, 0x0007},                          // one word: one digit
      {Record(0x4000, 0, {}), true, 0x0000},                            // no words: 0000
      {Words(0x2000, {1, 2, 3, 4, 5, 6}), true, 0x3456},                // the last four count
      {Words(0x2004, {0x0009, 0x0008}), true, 0x0098},                  // IDAddr + 4 still counts
      {Words(0x2005, {0x0009}), false, 0},                              // IDAddr + 5 does not
      {Words(0x1FFF, {0x0009}), false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.record);
    IDCode = 0x5555;
    Main().IDCodeMaskEdit->SetText("5555");
    const std::string file = Put("id.hex", Lines({c.record, ":00000001FF"}));
    if (!c.taken) ws.ExpectMessage("<ID Code> Records NOT found").OfType(TMsgDlgType::mtWarning);
    EXPECT_EQ(Load(file), c.taken);
    EXPECT_EQ(IDCode, c.taken ? c.id : 0x5555);
    EXPECT_EQ(Main().IDCodeMaskEdit->Text(), platform::IntToHex(c.taken ? c.id : 0x5555, 4));
  }
}

TEST_F(HexLoad, TheLastConfigurationRecordCounts) {
  Use("16f84");
  Targets(false, false, true, false);
  EXPECT_TRUE(Load(Put("cfg.hex", Lines({Words(0x2007, {0x3FF1}), Words(0x2007, {0x3ff5, 0x1234}), ":00000001FF"}))));
  EXPECT_EQ(ConfigWord, 0x3FF5);
  EXPECT_EQ(Main().ConfigMaskEdit->Text(), "3FF5") << "the field keeps the first word's four digits";
  EXPECT_TRUE(Main().WatchdogCbx->Checked());
}

// A configuration record without a word counts as found and changes nothing.
TEST_F(HexLoad, AnEmptyConfigurationRecordIsFoundAndChangesNothing) {
  Use("16f84");
  Targets(false, false, true, false);
  Main().ConfigMaskEdit->SetText("3FF5");
  ConfigWord = 0x3FF5;
  Main().ConfigToControls();
  ASSERT_TRUE(Main().WatchdogCbx->Checked());
  ws.ExpectMessage("File loaded successfully");
  EXPECT_TRUE(Load(Put("cfg0.hex", Lines({Record(0x400E, 0, {}), ":00000001FF"})), true));
  EXPECT_EQ(ConfigWord, 0x3FF5);
  EXPECT_EQ(Main().ConfigMaskEdit->Text(), "3FF5");
  EXPECT_TRUE(Main().WatchdogCbx->Checked());
}

TEST_F(HexLoad, MissingAreasAreWarnedAboutInOrderAndTheLoadChangesNothingElse) {
  Use("16f84");
  const std::string file = Put("prog.hex", Lines({Words(0x0000, {0x2805, 0x0000}), ":00000001FF"}));
  Targets(true, true, true, true);
  Main().ProgEndMaskEdit->SetText("0123");
  ws.ExpectMessage("<Data> <Configuration> <ID Code> Records NOT found")
      .OfType(TMsgDlgType::mtWarning)
      .WithButtons(platform::mbOK);
  EXPECT_FALSE(Load(file, false)) << "the warning comes whether or not the result is shown";
  EXPECT_EQ(ProgCell(0), "2805") << "what the records set stays";
  EXPECT_EQ(HexFileName, "");
  EXPECT_FALSE(Main().ReLoadMenuItem->Enabled());
  EXPECT_FALSE(Main().SaveProjectAsMenuItem->Enabled());
  EXPECT_EQ(Main().ProgEndMaskEdit->Text(), "0123");
  EXPECT_EQ(Main().Caption(), Caption("prog.hex")) << "the caption names the file, whatever follows";

  // The same file with only the area it holds ticked loads.
  Targets(true, false, false, false);
  ws.ExpectMessage("File loaded successfully");
  EXPECT_TRUE(Load(file, true));
  EXPECT_EQ(HexFileName, file);
  EXPECT_EQ(Main().ProgEndMaskEdit->Text(), "0001");
}

TEST_F(HexLoad, WithoutFromFileTheEndFieldsStay) {
  Use("16f84");
  Targets(true, true, false, false);
  Main().PMFromFileCbx->SetChecked(false);
  Main().DMFromFileCbx->SetChecked(false);
  EXPECT_TRUE(Load(Put("pd.hex", Lines({Words(0, {1, 2}), Words(0x2100, {3}), ":00000001FF"}))));
  EXPECT_EQ(Main().ProgEndMaskEdit->Text(), "03FF");
  EXPECT_EQ(Main().DataEndMaskEdit->Text(), "3F");
}

TEST_F(HexLoad, WithNoTargetTheFileIsReadAndNothingStored) {
  Use("16f84");
  Targets(false, false, false, false);
  ws.ExpectMessage("File loaded successfully");
  EXPECT_TRUE(Load(Put("x.hex", Lines({Words(0, {0x2805}), ":00000001FF"})), true));
  EXPECT_EQ(ProgCell(0), "3FFF");
  EXPECT_TRUE(Main().ReLoadMenuItem->Enabled());
}

// What a load may change, all of it: a refused file must leave every piece as it was.
struct LoadState {
  std::vector<std::string> cells;  // program words 0 to 2, EEPROM byte 0
  uint16_t config, id;
  std::vector<std::string> fields;  // configuration, ID, the four range fields
  std::string hexFile, caption, dialogFile;
  bool reload, saveAs, watchdog;
  bool operator==(const LoadState&) const = default;
};

void PrintTo(const LoadState& s, std::ostream* os) {
  *os << "cells";
  for (const auto& c : s.cells) *os << " " << c;
  *os << " config " << s.config << " id " << s.id << " fields";
  for (const auto& f : s.fields) *os << " " << f;
  *os << " hex \"" << s.hexFile << "\" caption \"" << s.caption << "\"";
}

class BadFile : public HexLoad {
 protected:
  static LoadState Now() {
    const auto& m = Main();
    return {{ProgCell(0), ProgCell(1), ProgCell(2), DataCell(0)},
            ConfigWord,
            IDCode,
            {m.ConfigMaskEdit->Text(), m.IDCodeMaskEdit->Text(), m.ProgStartMaskEdit->Text(), m.ProgEndMaskEdit->Text(),
             m.DataStartMaskEdit->Text(), m.DataEndMaskEdit->Text()},
            HexFileName,
            m.Caption(),
            m.OpenDialog1->FileName(),
            m.ReLoadMenuItem->Enabled(),
            m.SaveProjectAsMenuItem->Enabled(),
            m.WatchdogCbx->Checked()};
  }
  // The 16F84 with every area ticked and a first file loaded, so that a
  // refused file has something to keep.
  void SetUp() override {
    HexLoad::SetUp();
    if (HasFatalFailure()) return;
    Use("16f84");
    Targets(true, true, true, true);
    ASSERT_TRUE(Load(Put("first.hex", Lines({Words(0, {0x1111}), Words(0x2100, {0x0022}), Words(0x2007, {0x3FFB}),
                                             Words(0x2000, {1, 2, 3, 4}), ":00000001FF"}))));
    SetProgCell(1, "0ABC");
  }
  // Loads `text` as a file: it must be refused with `fault` and change nothing.
  void Refused(const std::string& text, const std::string& fault) {
    const std::string file = Put("bad.hex", text);
    const LoadState before = Now();
    ws.ExpectMessage(file + "\n" + fault + "\nThe file was not loaded; nothing was changed.")
        .OfType(TMsgDlgType::mtError)
        .WithButtons(platform::mbOK);
    EXPECT_FALSE(Load(file, true));
    Main().OpenDialog1->SetFileName(before.dialogFile);
    EXPECT_EQ(Now(), before);
  }
};

// Records for every ticked area, then a line that is not a record: the file
// is refused whole, with the line and what is wrong with it.
TEST_F(BadFile, ALineThatIsNoRecordRefusesTheWholeFile) {
  std::string wrongSum = Words(0x0001, {0x1234});
  const std::string rightSum = wrongSum.substr(wrongSum.size() - 2);
  wrongSum.back() = wrongSum.back() == '0' ? '1' : '0';
  const struct {
    std::string line, fault;
  } cases[] = {
      {wrongSum, "the checksum is " + wrongSum.substr(wrongSum.size() - 2) + ", but the record needs " + rightSum},
      {Words(0x0001, {0x1234}).substr(1), "the record has 14 characters, but a record of 32 bytes has 75"},
      {Words(0x0001, {0x1234}) + "0", "the record has 16 characters, but a record of 2 bytes has 15"},
      {Record(0x0002, 0, {0x34, 0x12, 0x00}), "the byte count 3 is odd: half a word"},
      {":0200020034G2B7", "the data is not hexadecimal: column 12 holds \"G\""},
      {":0x00000001FF", "the byte count is not hexadecimal: column 3 holds \"x\""},
      {":020+02003412B6", "the address is not hexadecimal: column 5 holds \"+\""},
      {std::string(":0200020034\t2B6"), "the data is not hexadecimal: column 12 holds the byte 09h"},
      // columns count on the line as it stands, blanks and tabs before the record one each
      {"    :0200020034G2B7", "the data is not hexadecimal: column 16 holds \"G\""},
      {"\t \t:020+02003412B6", "the address is not hexadecimal: column 8 holds \"+\""},
      // lengths count characters as the columns do; a character no digit is named as an editor shows it
      {":02000000\xC3\xB6"
       "3412B8",
       "the record has 16 characters, but a record of 2 bytes has 15"},
      {":0200000034\xE2\x82\xAC"
       "2B8",
       "the data is not hexadecimal: column 12 holds \"\xE2\x82\xAC\""},
      {":00000004FC", "an extended address record needs exactly two data bytes"},
      {":0", "the line is too short for a record"},
      {"garbage", "the byte count is not hexadecimal: column 3 holds \"r\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Refused(Lines({Words(0, {0x2805}), Words(0x2100, {0x0033}), Words(0x2007, {0x3FF1}), Words(0x2000, {5, 6, 7, 8}),
                   c.line, Words(0x0002, {0x4444}), ":00000001FF"}),
            "Line 5: " + c.fault + ".");
  }
}

// A file that breaks off has lost what came after: no end record, no load.
TEST_F(BadFile, AFileWithoutItsEndRecordMayBeCutOff) {
  const std::string records =
      Lines({Words(0, {0x2805}), Words(0x2100, {0x0033}), Words(0x2007, {0x3FF1}), Words(0x2000, {5, 6, 7, 8})});
  Refused(records, "The file ends after line 4 without an end record (:00000001FF): it may be cut off.");
  Refused(records + "\n\n", "The file ends after line 6 without an end record (:00000001FF): it may be cut off.");
  Refused("", "The file is empty: it has no end record (:00000001FF).");
}

// A line without a break is never read whole: a file of one endless line
// must not fill the memory.
TEST_F(BadFile, ALineLongerThanAnyRecordIsBad) {
  Refused(Lines({Words(0, {0x2805}), std::string(5'000'000, '0'), ":00000001FF"}),
          "Line 2 is longer than any record can be.");
  // The longest record there is still loads, with blanks around it.
  std::vector<unsigned> bytes(254, 0x00);
  Targets(true, false, false, false);
  EXPECT_TRUE(Load(Put("long.hex", Lines({"  \t" + Record(0x0100, 0, bytes) + "\t   ", ":00000001FF"}))));
}

// A record that runs off an image refuses the file; the words before it are
// not stored either.
TEST_F(BadFile, ARecordPastTheImageRefusesTheFile) {
  Use("16f876a/877a");  // EEPROM to FFh
  Targets(false, true, false, false);
  Refused(Lines({Words(0x2100, {0x0044}), Words(0x21FE, {0x0011, 0x0022, 0x0033}), ":00000001FF"}),
          "Line 2: data memory address 0100h is outside the image.");
  EXPECT_EQ(DataCell(0xFE), "FF");
}

// What editors put around records carries no data: blank lines, blanks and
// tabs, a CR left over from another system's line end, a byte-order mark.
TEST_F(HexLoad, WhatEditorsAddAroundRecordsIsPassedOver) {
  Use("16f84");
  Targets(true, false, true, false);
  const std::string a = Words(0x0000, {0x2805}), b = Words(0x2007, {0x3FF2});
  const std::string texts[] = {
      "\xEF\xBB\xBF" + a + "\n" + b + "\n:00000001FF\n", "\n" + a + "\n\n   \n\t\n" + b + "\n:00000001FF\n",
      a + " \n" + b + "\t\t\n:00000001FF   \n",          "  " + a + "\n\t" + b + "\n :00000001FF\n",
      a + "\r\r\n" + b + "\r\n\r\n:00000001FF\r\n",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    ConfigWord = 0;
    SetProgCell(0, "3FFF");
    EXPECT_TRUE(Load(Put("editor.hex", text)));
    EXPECT_EQ(ProgCell(0), "2805");
    EXPECT_EQ(ConfigWord, 0x3FF2);
  }
  // A byte-order mark is one only at the start of the file; elsewhere it is
  // a character, in column 1, where the record's mark belongs: the colon
  // falls into the byte count.
  ws.ExpectMessage(Path("mark.hex") +
                   "\nLine 2: the byte count is not hexadecimal: column 2 holds \":\".\n"
                   "The file was not loaded; nothing was changed.");
  EXPECT_FALSE(Load(Put("mark.hex", a + "\n\xEF\xBB\xBF" + b + "\n:00000001FF\n")));
  // At the start of the file an editor shows no mark, and the columns count after it.
  ws.ExpectMessage(Path("mark1.hex") +
                   "\nLine 1: the data is not hexadecimal: column 14 holds \"G\".\n"
                   "The file was not loaded; nothing was changed.");
  EXPECT_FALSE(Load(Put("mark1.hex", "\xEF\xBB\xBF  :0200020034G2B7\n:00000001FF\n")));
}

// Lines end with LF, CR LF or CR, and the last line needs no ending.
TEST_F(HexLoad, EveryLineEndIsRead) {
  Use("16f84");
  Targets(true, false, true, false);
  const std::string a = Words(0x0000, {0x2805}), b = Words(0x2007, {0x3FF2});
  for (const std::string& text :
       {a + "\r\n" + b + "\r\n:00000001FF\r\n", a + "\r" + b + "\r:00000001FF", a + "\n" + b + "\n:00000001FF"}) {
    ConfigWord = 0;
    SetProgCell(0, "3FFF");
    EXPECT_TRUE(Load(Put("eol.hex", text)));
    EXPECT_EQ(ProgCell(0), "2805");
    EXPECT_EQ(ConfigWord, 0x3FF2);
  }
}

// Extended address records set the upper address of the records after them
// and are no data themselves; start address records are passed over.
TEST_F(HexLoad, AddressRecordsPlaceTheRecordsAfterThem) {
  Use("16f84");
  Targets(true, true, true, false);
  // After the program records, as some tools write it: word 0 keeps its value.
  EXPECT_TRUE(Load(Put("late04.hex", Lines({Words(0x0000, {0x2805, 0x3FFF}), ":020000040000FA", Words(0x2100, {0x0011}),
                                            Words(0x2007, {0x3FF1}), ":00000001FF"}))));
  EXPECT_EQ(ProgCell(0), "2805");
  EXPECT_EQ(Main().ProgEndMaskEdit->Text(), "0001");

  // Upper address 1 (byte 10000h on) is outside every image, even where the
  // low 16 bits would name the configuration word; upper address 0 again is not.
  ConfigWord = 0x3FFF;
  SetProgCell(0, "3FFF");
  ws.ExpectMessage("<Configuration> Records NOT found");
  EXPECT_FALSE(Load(
      Put("upper.hex", Lines({":020000040001F9", Words(0x2007, {0x3FF1}), Words(0x0000, {0x1111}), ":020000040000FA",
                              Words(0x0000, {0x2222}), Words(0x2100, {0x0033}), ":00000001FF"}))));
  EXPECT_EQ(ConfigWord, 0x3FFF);
  EXPECT_EQ(ProgCell(0), "2222");
  EXPECT_EQ(DataCell(0), "33");

  // A segment base: segment 0010h puts byte 0000h of the records after it at byte 0100h, word 0080h.
  EXPECT_TRUE(Load(Put("segment.hex", Lines({":020000020010EC", Words(0x0000, {0x0ABC}), Words(0x2080, {0x0044}),
                                             Words(0x1F87, {0x3FF3}), ":00000001FF"}))));
  EXPECT_EQ(ProgCell(0x0080), "0ABC");
  EXPECT_EQ(DataCell(0), "44");
  EXPECT_EQ(ConfigWord, 0x3FF3);
}

TEST_F(HexLoad, RecordsWithoutImageDataSetNoFoundFlag) {
  Use("16f84");
  Targets(true, false, false, false);
  // Only EEPROM data and the address records: no program record, whatever the
  // extended address record's position or the start address records.
  for (const std::string& only : {std::string(":020000040000FA"), std::string(":0400000500001234B1"),
                                  std::string(":0400000300001234B3"), std::string(":020000020000FC")}) {
    SCOPED_TRACE(only);
    SetProgCell(0, "3FFF");
    ws.ExpectMessage("<Program> Records NOT found");
    EXPECT_FALSE(Load(Put("eeprom.hex", Lines({only, Words(0x2100, {0x0012}), ":00000001FF"}))));
    EXPECT_EQ(ProgCell(0), "3FFF");
  }
}

// Tools join what lies next to each other into one record: a program's last
// words and the ID locations, the ID and the configuration word. Such a
// record is cut where the next area starts, and each piece goes to its area.
TEST_F(HexLoad, ARecordIsCutWhereItRunsIntoTheNextArea) {
  Targets(true, true, true, true);
  // 16F877A: the program's end at 1FFFh touches the ID locations at 2000h.
  Use("16f876a/877a");
  EXPECT_TRUE(Load(Put("877a.hex", Lines({Words(0x1FFE, {0x1111, 0x2222, 0x0008, 0x0007, 0x0007, 0x000A}),
                                          Words(0x2100, {0x0042}), Words(0x2007, {0x3F72}), ":00000001FF"}))));
  EXPECT_EQ(ProgCell(0x1FFE), "1111");
  EXPECT_EQ(ProgCell(0x1FFF), "2222");
  EXPECT_EQ(IDCode, 0x877A);
  EXPECT_EQ(Main().ProgEndMaskEdit->Text(), "1FFF");

  // 12C508: program to 1FFh, ID at 200h; one record across both.
  Use("12c508/518");
  Targets(true, false, true, true);
  IDCode = 0;
  EXPECT_TRUE(Load(
      Put("508.hex", Lines({Words(0x01FE, {0x0C25, 0x0C26, 5, 0, 8, 0xF}), Words(0x0FFF, {0x0FEA}), ":00000001FF"}))));
  EXPECT_EQ(ProgCell(0x01FF), "0C26");
  EXPECT_EQ(ProgCell(0x0200), "3FFF") << "the ID words are no program words";
  EXPECT_EQ(IDCode, 0x508F);
  EXPECT_EQ(Main().ProgEndMaskEdit->Text(), "01FF");

  // The ID with the locations after it and the configuration word in one record.
  Use("16f84");
  Targets(false, false, true, true);
  EXPECT_TRUE(Load(Put("84.hex", Lines({Words(0x2000, {1, 2, 3, 4, 0x3FFF, 0x3FFF, 0x3FFF, 0x3FF1}), ":00000001FF"}))));
  EXPECT_EQ(ConfigWord, 0x3FF1);
  EXPECT_EQ(IDCode, 0x4FFF) << "ID records keep their rule: the last four words count";

  // A record that ends just before an area is not cut.
  Use("16f84");
  Targets(true, false, false, false);
  EXPECT_TRUE(Load(Put("end.hex", Lines({Words(0x03FC, {1, 2, 3, 4, 5, 6, 7, 8}), ":00000001FF"}))));
  EXPECT_EQ(ProgCell(0x0403), "0008");
}

// A record per word (or per two words) cuts the ID code into pieces: each
// one that starts where the last ended, on the ID locations, goes on with
// the same code. Elsewhere every ID record starts the code again.
TEST_F(HexLoad, AnIdCutIntoPiecesIsReadWhole) {
  Use("16f84");
  Targets(false, false, false, true);
  const struct {
    std::vector<std::string> records;
    uint16_t id;
  } cases[] = {
      {{Words(0x2000, {0xC}), Words(0x2001, {0x0}), Words(0x2002, {0xD}), Words(0x2003, {0xE})}, 0xC0DE},
      {{Words(0x2000, {0xC, 0x0}), Words(0x2002, {0xD, 0xE})}, 0xC0DE},
      {{Words(0x2000, {1, 2, 3, 4}), Words(0x2004, {5})}, 0x0005},  // past the locations: starts again
      {{Words(0x2000, {1, 2}), Words(0x2000, {3, 4})}, 0x0034},     // the same locations again
      {{Words(0x2000, {1}), Words(0x2002, {3})}, 0x0003},           // not where the last ended
      {{Words(0x2002, {6}), Words(0x2003, {7})}, 0x0067},
  };
  for (const auto& c : cases) {
    std::string text;
    for (const std::string& r : c.records) text += r + "\n";
    SCOPED_TRACE(text);
    IDCode = 0x5555;
    EXPECT_TRUE(Load(Put("id.hex", text + ":00000001FF\n")));
    EXPECT_EQ(IDCode, c.id);
    EXPECT_EQ(Main().IDCodeMaskEdit->Text(), platform::IntToHex(c.id, 4));
  }
}

// A missing file, and the empty name a project without an "Open" key gives,
// fail at once with the run time's error; so does anything that is not a
// regular file, before it is opened: a FIFO would block the window until a
// writer came, a device such as /dev/zero would never end. Nothing is read
// or changed, the caption included.
TEST_F(HexLoad, WhatIsNoRegularFileIsRefusedBeforeReading) {
  Use("16f84");
  Targets(true, false, false, false);
  const std::string fifo = Path("pipe.hex");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const struct {
    std::string path, message;
  } cases[] = {
      {Path("missing.hex"), "No such file or directory (error 2)"},
      {"", "No such file or directory (error 2)"},
      {dir.Path(), "Is a directory (error 21)"},
      {fifo, "it is a FIFO, not a regular file"},
      {"/dev/zero", "it is a character device, not a regular file"},
      {"/dev/null", "it is a character device, not a regular file"},
  };
  const std::string caption = Main().Caption();
  for (const auto& c : cases) {
    SCOPED_TRACE("\"" + c.path + "\"");
    try {
      Load(c.path, true);
      ADD_FAILURE() << "the load returned";
    } catch (const platform::EInOutError& e) {
      EXPECT_EQ(e.Message(), "Cannot open file \"" + c.path + "\": " + c.message);
    }
    EXPECT_EQ(Main().Caption(), caption);
    EXPECT_EQ(HexFileName, "");
    EXPECT_FALSE(Main().ReLoadMenuItem->Enabled());
  }
  // The calibration and project loads refuse them in the same way.
  Use("12f629/675");
  for (platform::TMenuItem* item : {Main().FileOpenMenuItem, Main().LoadOscalMenuItem, Main().ProjectLoadMenuItem}) {
    SCOPED_TRACE(item->Name());
    ws.ExpectOpenDialog().Accept(fifo);
    ws.ExpectException("Cannot open file \"" + fifo + "\": it is a FIFO, not a regular file");
    ASSERT_TRUE(ws.Click(*item));
    ws.VerifyExpectations();
  }
}

// ---- the File menu --------------------------------------------------------------

TEST_F(HexLoad, LoadAndReloadNeedATarget) {
  Targets(false, false, false, false);
  for (platform::TMenuItem* item : {Main().FileOpenMenuItem, Main().FileSaveMenuItem}) {
    ws.ExpectMessage("No target selected!...").OfType(TMsgDlgType::mtWarning).WithButtons(platform::mbOK);
    ASSERT_TRUE(ws.Click(*item));
  }
  EXPECT_TRUE(ws.Dialogs().empty());
  ws.ExpectMessage("No target selected!...");
  EXPECT_TRUE(Main().NoTargetSelected());
  for (int ticked = 0; ticked < 4; ++ticked) {
    Targets(ticked == 0, ticked == 1, ticked == 2, ticked == 3);
    EXPECT_FALSE(Main().NoTargetSelected()) << ticked;
  }
}

TEST_F(HexLoad, CancellingTheLoadChangesNothing) {
  Use("16f84");
  Targets(true, false, false, false);
  const std::string caption = Main().Caption();
  Main().OpenDialog1->SetFileName(Path("before.hex"));
  Main().OpenDialog1->SetFilterIndex(3);
  ws.ExpectOpenDialog().Cancel();
  ASSERT_TRUE(ws.Click(*Main().FileOpenMenuItem));
  EXPECT_EQ(Main().Caption(), caption);
  EXPECT_EQ(Main().OpenDialog1->FileName(), Path("before.hex"));
  EXPECT_EQ(Main().OpenDialog1->FilterIndex(), 1);
}

// Reload asks for a file only until a load has succeeded; then it reads
// whatever file the open dialog names, without asking.
TEST_F(HexLoad, ReloadReadsTheOpenDialogsFile) {
  Use("16f84");
  Targets(true, false, false, false);
  const std::string first = Put("first.hex", Lines({Words(0, {0x1111}), ":00000001FF"}));
  const std::string second = Put("second.hex", Lines({Words(0, {0x2222}), ":00000001FF"}));
  Main().OpenDialog1->SetFilterIndex(2);
  ws.ExpectOpenDialog().Accept(first);
  ws.ExpectMessage("File loaded successfully");
  Main().ReLoadMenuItemClick(Main().ReLoadMenuItem);
  ASSERT_EQ(ws.Dialogs().size(), 1u);
  EXPECT_EQ(ws.Dialogs()[0].filterIndex, 2) << "Reload leaves the filter index as it is";
  EXPECT_EQ(ProgCell(0), "1111");

  SetProgCell(0, "3FFF");
  ws.ExpectMessage("File loaded successfully");
  ASSERT_TRUE(ws.Click(*Main().ReLoadMenuItem));
  EXPECT_EQ(ProgCell(0), "1111");

  // The dialog now names another file (as a project load leaves it): Reload reads that one.
  Main().OpenDialog1->SetFileName(second);
  ws.ExpectMessage("File loaded successfully");
  ASSERT_TRUE(ws.Click(*Main().ReLoadMenuItem));
  EXPECT_EQ(ProgCell(0), "2222");
  EXPECT_EQ(ws.Dialogs().size(), 1u);
}

// While a chip operation runs, the loads say so and do nothing: the
// operation owns the images, the device and the boxes. Saving and viewing
// stay possible.
TEST_F(HexLoad, LoadsDoNothingWhileAChipOperationRuns) {
  Use("12f629/675");
  Targets(true, false, false, false);
  const std::string file = Put("a.hex", Lines({Words(0, {0x2805}), ":00000001FF"}));
  Main().OpenDialog1->SetFileName(file);
  ws.ExpectMessage("File loaded successfully");
  ASSERT_TRUE(Main().LoadPicFile(true));
  SetProgCell(0, "3FFF");
  ws.ClearRecords();
  {
    toviku::ChipOperation running;
    const std::pair<platform::TMenuItem*, std::string> loads[] = {
        {Main().FileOpenMenuItem, "load a file"},
        {Main().ReLoadMenuItem, "reload the file"},
        {Main().LoadOscalMenuItem, "load a calibration file"},
        {Main().ProjectLoadMenuItem, "load a project"}};
    for (const auto& [item, action] : loads) {
      SCOPED_TRACE(item->Name());
      ASSERT_TRUE(item->Enabled());
      ws.ExpectMessage("An operation is running. Let it end, or Stop and Abort it, before you " + action + ".")
          .OfType(platform::TMsgDlgType::mtWarning)
          .WithButtons(platform::mbOK);
      ASSERT_TRUE(ws.Click(*item));
      ws.VerifyExpectations();
    }
    EXPECT_EQ(ws.Boxes().size(), 4u);
    EXPECT_TRUE(ws.Dialogs().empty());
    EXPECT_EQ(ProgCell(0), "3FFF");

    ws.ExpectSaveDialog().Cancel();
    ASSERT_TRUE(ws.Click(*Main().FileSaveMenuItem));
    ws.ExpectSaveDialog().Cancel();
    ASSERT_TRUE(ws.Click(*Main().SaveOscalMenuItem));
    ws.ExpectSaveDialog().Cancel();
    ASSERT_TRUE(ws.Click(*Main().SaveProjectAsMenuItem));
    EXPECT_EQ(ws.Dialogs().size(), 3u);
  }
  ws.ExpectMessage("File loaded successfully");
  ASSERT_TRUE(ws.Click(*Main().ReLoadMenuItem));
  EXPECT_EQ(ProgCell(0), "2805");
}

}  // namespace
}  // namespace filestest
