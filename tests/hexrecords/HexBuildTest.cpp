// The HEX record builders over the memory image windows, and the round trip
// of every record they make through the parser.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "ImageWindows.h"
#include "RecordText.h"
#include "device/HexRecords.h"
#include "platform/services/Conversions.h"
#include "platform/services/Exceptions.h"

using namespace HexRecords;

namespace hextest {
namespace {

// Tests on this fixture write program and data image cells through SetWord and SetByte, and the
// builders read those cells back. Cells left unset read as blank: 3FFF per word and FF per byte,
// as the blank-image test below shows.
class HexBuild : public ImageWindowsTest {};

// The last byte of each record makes all its bytes sum to zero mod 256. For the end record,
// 00+00+00+01 is 01, so its checksum is FF.
TEST(HexConstants, AreTheRecordTexts) {
  EXPECT_STREQ(HexEofRecord, ":00000001FF");
  EXPECT_STREQ(HexWordHeader, ":0200");
  EXPECT_STREQ(HexIDHeader, ":0800");
}

// Program words go out low byte first, at a byte address twice the word address: 2805 at 0 becomes
// 05 28, and word 03FFh lands at 07FEh. For the first record, 04+00+00+00+05+28+FF+3F sums to
// 16Fh, and 100h minus 6Fh gives the checksum 91.
TEST_F(HexBuild, MakesTheDocumentedRecords) {
  SetWord(0x0000, "2805");
  SetWord(0x0001, "3FFF");
  SetWord(0x03FF, "0C25");
  SetByte(0x05, "12");
  SetByte(0x06, "34");
  SetByte(0x80, "5A");
  SetByte(0xFF, "C3");
  struct Case {
    const char* what;
    std::function<std::string()> build;
    std::string expected;
  };
  // EEPROM byte e goes out as a word 00xx at byte address 4200h + 2e, so e=5 gives 420Ah and e=FFh
  // gives 43FEh. BuildWordHexRecord and BuildIDCodeHexRecord take the byte address as given, odd
  // ones included, and each ID character becomes a word 000X.
  const Case cases[] = {
      {"program words 2805 3FFF at 0", [] { return BuildProgMemHexRecord(0, 2); }, ":040000000528FF3F91"},
      {"last word of a 1K part", [] { return BuildProgMemHexRecord(0x03FF, 1); }, ":0207FE00250CC8"},
      {"EEPROM 12 34 at 5", [] { return BuildDataMemHexRecord(5, 2); }, ":04420A00120034006A"},
      {"EEPROM at 80h", [] { return BuildDataMemHexRecord(0x80, 1); }, Record(0x4300, 0, {0x5A, 0x00})},
      {"EEPROM at FFh", [] { return BuildDataMemHexRecord(0xFF, 1); }, Record(0x43FE, 0, {0xC3, 0x00})},
      {"configuration 3FF1 at 2007h", [] { return BuildWordHexRecord(0x400E, 0x3FF1); }, ":02400E00F13F80"},
      {"one word at 03FFh", [] { return BuildWordHexRecord(0x07FE, 0x0C25); }, ":0207FE00250CC8"},
      {"word at an odd byte address", [] { return BuildWordHexRecord(0x0001, 0xA5C3); },
       Record(0x0001, 0, {0xC3, 0xA5})},
      {"ID 1234 at 2000h", [] { return BuildIDCodeHexRecord(0x4000, "1234"); }, ":084000000100020003000400AE"},
      {"ID FFFF at 0200h", [] { return BuildIDCodeHexRecord(0x0400, "FFFF"); },
       Record(0x0400, 0, {0x0F, 0, 0x0F, 0, 0x0F, 0, 0x0F, 0})},
  };
  for (const Case& c : cases) EXPECT_EQ(c.build(), c.expected) << c.what;
}

TEST_F(HexBuild, BlankImagesAndCountOne) {
  const std::vector<uint16_t> blank(8, 0x3FFF);
  EXPECT_EQ(BuildProgMemHexRecord(0, 8), Record(0x0000, 0, WordBytes(blank)));
  // 1FF8h doubles to 3FF0h, the start of the last eight words before 2000h, the first program
  // address outside the image.
  EXPECT_EQ(BuildProgMemHexRecord(0x1FF8, 8), Record(0x3FF0, 0, WordBytes(blank)));
  // Each blank EEPROM byte FF is written as the word 00FF. The eight-byte run from F8h starts at
  // 4200h + 1F0h = 43F0h.
  EXPECT_EQ(BuildDataMemHexRecord(0xF8, 8), Record(0x43F0, 0, WordBytes(std::vector<uint16_t>(8, 0x00FF))));
  // One word or byte still takes two data bytes: count field 02.
  EXPECT_EQ(BuildProgMemHexRecord(0x1FFF, 1), ":023FFE00FF3F83");
  EXPECT_EQ(BuildDataMemHexRecord(0, 1), ":02420000FF00BD");
}

// Data digits go out as the cells spell them; what the builder computes is upper case.
TEST_F(HexBuild, CellDigitsAreCopiedAsTheyStand) {
  SetWord(0x10, "a8e5");
  SetWord(0x11, "3fFf");
  SetByte(0x03, "cd");
  SetByte(0x04, "eF");
  const std::string prog = BuildProgMemHexRecord(0x10, 2);
  const std::string upper = Record(0x0020, 0, {0xE5, 0xA8, 0xFF, 0x3F});
  // The checksum comes from the values, not from the case of the digits, so the last two
  // characters of the all-upper record built by Record give the expected checksum.
  EXPECT_EQ(prog, ":04002000e5a8Ff3f" + upper.substr(upper.size() - 2));
  const std::string data = BuildDataMemHexRecord(3, 2);
  const std::string dataUpper = Record(0x4206, 0, {0xCD, 0x00, 0xEF, 0x00});
  EXPECT_EQ(data, ":04420600cd00eF00" + dataUpper.substr(dataUpper.size() - 2));
  // A letter in the checksum is upper case too.
  SetWord(0x12, "abcd");
  // 02+00+24+00+CD+AB sums to 19Eh, and 100h minus 9Eh gives 62.
  EXPECT_EQ(BuildProgMemHexRecord(0x12, 1), ":02002400cdab62");
  const std::string id = BuildIDCodeHexRecord(0x4000, "abCd");
  EXPECT_EQ(id,
            ":08400000" + std::string("0a000b000C000d00") + Record(0x4000, 0, {10, 0, 11, 0, 12, 0, 13, 0}).substr(25));
}

// A cell that is no number, or of the wrong length, is named by its image,
// its address and its text; a record of eight around it is built.
TEST_F(HexBuild, CellsThatAreNotHexNameTheirAddressAndText) {
  struct Case {
    bool data;
    int addr;
    const char* cell;
    const char* message;  // what() of the conversion error; empty: the record is built
  };
  const Case cases[] = {
      {false, 0x000B, "12G4", "Program memory address 000Bh: \"12G4\" is not a hexadecimal number"},
      {false, 0x01A5, "G234", "Program memory address 01A5h: \"G234\" is not a hexadecimal number"},
      {false, 0x1FFF, "$3FF", "Program memory address 1FFFh: \"$3FF\" is not a hexadecimal number"},
      {false, 0x1FFF, "$3FFF", "Program memory address 1FFFh: \"$3FFF\" is not a hexadecimal number"},
      {false, 0x0005, "12 4", "Program memory address 0005h: \"12 4\" is not a hexadecimal number"},
      {false, 0x0005, "-123", "Program memory address 0005h: \"-123\" is not a hexadecimal number"},
      {false, 0x0005, "____", "Program memory address 0005h: \"____\" is not a hexadecimal number"},
      {false, 0x0000, "    ", "Program memory address 0000h: \"    \" is not a hexadecimal number"},
      {false, 0x0000, "", "Program memory address 0000h: \"\" is not a hexadecimal number"},
      {false, 0x0005, "123", "Program memory address 0005h: \"123\" is not four hexadecimal digits"},
      {false, 0x0005, "12345", "Program memory address 0005h: \"12345\" is not four hexadecimal digits"},
      {false, 0x0005, "a8E5", ""},
      {true, 0x0B, "G1", "Data memory address 0Bh: \"G1\" is not a hexadecimal number"},
      {true, 0xB5, " 1", "Data memory address B5h: \" 1\" is not a hexadecimal number"},
      {true, 0xFF, "$F", "Data memory address FFh: \"$F\" is not a hexadecimal number"},
      {true, 0x00, "  ", "Data memory address 00h: \"  \" is not a hexadecimal number"},
      {true, 0x00, "", "Data memory address 00h: \"\" is not a hexadecimal number"},
      {true, 0x05, "F", "Data memory address 05h: \"F\" is not two hexadecimal digits"},
      {true, 0x05, "123", "Data memory address 05h: \"123\" is not two hexadecimal digits"},
      {true, 0x05, "eF", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.data ? "data " : "program ") + "\"" + c.cell + "\"");
    if (c.data)
      SetByte(c.addr, c.cell);
    else
      SetWord(c.addr, c.cell);
    const auto build = [&c] {
      // Rounding the address down to a multiple of eight puts the bad cell inside an eight-cell
      // record that stays within the image. For example, 01A5h gives 01A0h..01A7h, and 1FFFh gives
      // 1FF8h..1FFFh.
      return c.data ? BuildDataMemHexRecord(c.addr & ~7, 8) : BuildProgMemHexRecord(c.addr & ~7, 8);
    };
    // An empty message marks a cell that is valid hex in any letter case, so its record must
    // build.
    if (*c.message == 0) {
      EXPECT_NO_THROW((void)build());
    } else {
      try {
        (void)build();
        ADD_FAILURE() << "no error";
      } catch (const platform::EConvertError& e) {
        EXPECT_STREQ(e.what(), c.message);
      }
    }
    // Restoring the blank cell matters because cases share records: 0000h and 0005h both fall in
    // 0000h..0007h. A bad cell left behind would throw first and name the wrong address.
    if (c.data)
      SetByte(c.addr, "FF");
    else
      SetWord(c.addr, "3FFF");
  }
}

// The message names the first address outside the image, not the start of the record. 1FF9h with
// eight words runs 1FF9h..2000h, so 2000h is named; negative addresses print with a minus sign.
TEST_F(HexBuild, AddressesOutsideTheImagesRaiseAnIndexError) {
  struct Case {
    const char* what;
    std::function<std::string()> build;
    const char* message;
  };
  const Case cases[] = {
      {"first word past the image", [] { return BuildProgMemHexRecord(0x2000, 1); },
       "Program memory address 2000h is outside the image"},
      {"record running past the end", [] { return BuildProgMemHexRecord(0x1FF9, 8); },
       "Program memory address 2000h is outside the image"},
      {"negative", [] { return BuildProgMemHexRecord(-1, 1); }, "Program memory address -0001h is outside the image"},
      {"far beyond", [] { return BuildProgMemHexRecord(0x10000, 2); },
       "Program memory address 10000h is outside the image"},
      {"first byte past the image", [] { return BuildDataMemHexRecord(0x100, 1); },
       "Data memory address 100h is outside the image"},
      {"record running past the end", [] { return BuildDataMemHexRecord(0xFE, 3); },
       "Data memory address 100h is outside the image"},
      {"negative", [] { return BuildDataMemHexRecord(-3, 8); }, "Data memory address -03h is outside the image"},
  };
  for (const Case& c : cases) {
    try {
      (void)c.build();
      ADD_FAILURE() << c.what << ": no error";
    } catch (const std::out_of_range& e) {
      EXPECT_STREQ(e.what(), c.message) << c.what;
    }
  }
  // The last whole records of both images, ending at 1FFFh and FFh, build without error.
  EXPECT_NO_THROW((void)BuildProgMemHexRecord(0x1FF8, 8));
  EXPECT_NO_THROW((void)BuildDataMemHexRecord(0xF8, 8));
}

TEST_F(HexBuild, IDTextMustBeFourHexDigits) {
  try {
    (void)BuildIDCodeHexRecord(0x4000, "12G4");
    ADD_FAILURE() << "no error for 12G4";
  } catch (const platform::EConvertError& e) {
    // Each ID character is converted on its own with a $ prefix, so a bad digit is reported as
    // that single character.
    EXPECT_STREQ(e.what(), "\"$G\" is an invalid integer");
  }
  // A text of the wrong length, the empty one included, throws std::invalid_argument rather than a
  // conversion error.
  EXPECT_THROW((void)BuildIDCodeHexRecord(0x4000, "123"), std::invalid_argument);
  EXPECT_THROW((void)BuildIDCodeHexRecord(0x4000, "12345"), std::invalid_argument);
  EXPECT_THROW((void)BuildIDCodeHexRecord(0x4000, ""), std::invalid_argument);
}

// Upper and lower case digits, every byte value in both byte positions.
std::string WordText(int a) {
  // For a = 1 the value is 9E37h + 1A5h = 9FDCh, kept upper case. Every third cell, a = 0 among
  // them, is lowered, so cell 0 reads "01a5".
  std::string t = platform::IntToHex((a * 0x9E37 + 0x1A5) & 0xFFFF, 4);
  if (a % 3 == 0)
    for (char& ch : t) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return t;
}

std::string ByteText(int e) {
  // For e = 1 the value is 4Dh + 3Ch = 89h. Even cells are lowered, so cell 0 reads "3c".
  std::string t = platform::IntToHex((e * 0x4D + 0x3C) & 0xFF, 2);
  if (e % 2 == 0)
    for (char& ch : t) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return t;
}

// Records of every length from one to eight tile each image from address 0. The parser must return
// the word address, the count in words and the cells' text with its case kept.
TEST_F(HexBuild, EveryImageRecordParsesBack) {
  for (int a = 0; a < 8192; ++a) SetWord(a, WordText(a));
  for (int e = 0; e < 256; ++e) SetByte(e, ByteText(e));
  uint16_t addr = 0, count = 0, type = 0;
  std::string data;
  for (int c = 1; c <= 8; ++c) {
    // The bound keeps each record inside the image, and a tail shorter than c is left out, so for
    // c = 3 the records cover 0..8189.
    for (int a = 0; a + c <= 8192; a += c) {
      const std::string line = BuildProgMemHexRecord(a, c);
      ASSERT_TRUE(ParseHexRecord(line, addr, count, data, type)) << line;
      std::string cells;
      for (int i = 0; i < c; ++i) cells += WordText(a + i);
      ASSERT_EQ(addr, a) << line;
      ASSERT_EQ(count, c) << line;
      ASSERT_EQ(type, 0) << line;
      ASSERT_EQ(data, cells) << line;
    }
    for (int e = 0; e + c <= 256; e += c) {
      const std::string line = BuildDataMemHexRecord(e, c);
      ASSERT_TRUE(ParseHexRecord(line, addr, count, data, type)) << line;
      std::string words;
      for (int i = 0; i < c; ++i) words += "00" + ByteText(e + i);
      // The parser reports the data image at word address 2100h + e, with each byte padded to a
      // word by a leading 00.
      ASSERT_EQ(addr, 0x2100 + e) << line;
      ASSERT_EQ(count, c) << line;
      ASSERT_EQ(type, 0) << line;
      ASSERT_EQ(data, words) << line;
    }
  }
}

TEST(HexBuildPlain, WordAndIDRecordsParseBack) {
  uint16_t addr = 0, count = 0, type = 0;
  std::string data;
  // Stepping by 0107h visits byte addresses across the whole 16-bit range, odd and even. The value
  // b ^ 5A5Ah adds one that changes with the address.
  for (unsigned b = 0; b <= 0xFFFF; b += 0x0107) {
    for (unsigned v : {0x0000u, 0x00FFu, 0x3FFFu, 0x8001u, 0xFFFFu, b ^ 0x5A5Au}) {
      const std::string line = BuildWordHexRecord(static_cast<uint16_t>(b), static_cast<uint16_t>(v));
      ASSERT_TRUE(ParseHexRecord(line, addr, count, data, type)) << line;
      // The parser returns the word address, which is half the byte address rounded down, so an
      // odd b gives the same address as b - 1.
      ASSERT_EQ(addr, b / 2) << line;
      ASSERT_EQ(count, 1) << line;
      ASSERT_EQ(type, 0) << line;
      ASSERT_EQ(data, platform::IntToHex(v, 4)) << line;
    }
    for (const char* id : {"0000", "FFFF", "1234", "abcd", "0F9e"}) {
      const std::string line = BuildIDCodeHexRecord(static_cast<uint16_t>(b), id);
      ASSERT_TRUE(ParseHexRecord(line, addr, count, data, type)) << line;
      ASSERT_EQ(addr, b / 2) << line;
      ASSERT_EQ(count, 4) << line;
      // ID characters come back as words 000X with their case as given, so "abcd" parses to
      // 000a000b000c000d.
      ASSERT_EQ(data, "000" + std::string(1, id[0]) + "000" + id[1] + "000" + id[2] + "000" + id[3]) << line;
    }
  }
}

}  // namespace
}  // namespace hextest
