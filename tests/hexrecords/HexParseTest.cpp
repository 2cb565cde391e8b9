// The HEX line parser: what it accepts and decodes, and every way a line is refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RecordText.h"
#include "device/HexRecords.h"

using HexRecords::ParseHexRecord;
using HexRecords::ParseHexRecordView;

namespace {

struct Parsed {
  bool ok = false;
  uint16_t addr = 0xAAAA, count = 0xAAAA, type = 0xAAAA;
  std::string data = "untouched";
};

Parsed Parse(const std::string& line) {
  Parsed p;
  p.ok = ParseHexRecord(line, p.addr, p.count, p.data, p.type);
  return p;
}

// The fault the reader names, and the parser's verdict agreeing with it.
void ExpectFault(const std::string& line, const std::string& fault) {
  SCOPED_TRACE(line);
  EXPECT_EQ(HexRecords::HexRecordFault(line), fault);
  EXPECT_EQ(Parse(line).ok, fault.empty());
}

struct Good {
  const char* line;
  uint16_t addr, count, type;
  const char* data;
};

// Records the program writes and records other tools put into HEX files.
const Good kGood[] = {
    {":040000000528FF3F91", 0x0000, 2, 0, "28053FFF"},                  // two program words
    {":04420A00120034006A", 0x2105, 2, 0, "00120034"},                  // EEPROM bytes 5 and 6
    {":02400E00F13F80", 0x2007, 1, 0, "3FF1"},                          // configuration word
    {":084000000100020003000400AE", 0x2000, 4, 0, "0001000200030004"},  // ID locations
    {":0207FE00250CC8", 0x03FF, 1, 0, "0C25"},                          // last word of a 1K part
    {":00000001FF", 0x0000, 0, 1, ""},                                  // end of file
    {":020000040000FA", 0x0000, 1, 4, "0000"},                          // extended address: no meaning here
    {":02000004ABCD82", 0x0000, 1, 4, "CDAB"},
    {":02000100FFFFFF", 0x0000, 1, 0, "FFFF"},          // odd byte address 0001h: word 0
    {":020003000C30BF", 0x0001, 1, 0, "300C"},          // odd byte address 0003h: word 1
    {":00123400BA", 0x091A, 0, 0, ""},                  // no data bytes
    {":0400000005a8ff3f11", 0x0000, 2, 0, "a8053fff"},  // lower case kept as spelled
    {":02400e00f13f80", 0x2007, 1, 0, "3ff1"},
    {":0200000001fffe", 0x0000, 1, 0, "ff01"},  // lower-case checksum
    {":02fffe00aBcD89", 0x7FFF, 1, 0, "cDaB"},  // mixed case, highest address
    {":10000000FF3FFF3FFF3FFF3FFF3FFF3FFF3FFF3F00", 0x0000, 8, 0, "3FFF3FFF3FFF3FFF3FFF3FFF3FFF3FFF"},
};

TEST(HexParse, DecodesWellFormedRecords) {
  for (const Good& g : kGood) {
    SCOPED_TRACE(g.line);
    const Parsed p = Parse(g.line);
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.addr, g.addr);
    EXPECT_EQ(p.count, g.count);
    EXPECT_EQ(p.type, g.type);
    EXPECT_EQ(p.data, g.data);
  }
}

TEST(HexParse, TheFirstCharacterIsNotExamined) {
  for (const Good& g : kGood) {
    const Parsed with = Parse(g.line);
    for (int c = 0; c < 256; ++c) {
      std::string line = g.line;
      line[0] = static_cast<char>(c);
      SCOPED_TRACE(std::string(g.line) + " with first character " + std::to_string(c));
      const Parsed p = Parse(line);
      ASSERT_TRUE(p.ok);
      EXPECT_EQ(p.addr, with.addr);
      EXPECT_EQ(p.count, with.count);
      EXPECT_EQ(p.type, with.type);
      EXPECT_EQ(p.data, with.data);
    }
  }
}

TEST(HexParse, RefusesMalformedLines) {
  const char* const bad[] = {
      "",
      ":",
      ":0",
      ":00",
      ":00000001F",             // a digit missing
      ":00000001FF ",           // trailing blank
      " :00000001FF",           // leading blank: one character too many
      ":00000001FF\r",          // line end left on the line
      ":040000000528FF3F9",     // checksum digit missing
      ":040000000528FF3F",      // checksum missing
      ":040000000528FF3F9100",  // two characters too many
      ":050000000528FF3F91",    // count disagrees with the length
      ":040000000528FF3F92",    // wrong checksum
      ":040000000528FF3F90",
      ":00000001FE",
      ":00000001ff0",
      ":0G000001FF",          // not hexadecimal: count
      ":000G0001FF",          // address
      ":0000000GFF",          // type
      ":00000001FG",          // checksum
      ":040000000528FG3F91",  // data, high byte
      ":04000000052 FF3F91",  // data, a blank
      ":0400000005-8FF3F91",
      ": 0000001FF",  // blank where a count digit belongs
      ":+0000001FF",  // sign where a count digit belongs
      ":00 00001FF",
      ":000000x1FF",
  };
  for (const char* line : bad) {
    SCOPED_TRACE(std::string("\"") + line + "\"");
    EXPECT_FALSE(Parse(line).ok);
  }
}

TEST(HexParse, RefusedLinesLeaveTheOutputsUntouched) {
  const Parsed p = Parse(":040000000528FF3F92");
  EXPECT_FALSE(p.ok);
  EXPECT_EQ(p.addr, 0xAAAA);
  EXPECT_EQ(p.count, 0xAAAA);
  EXPECT_EQ(p.type, 0xAAAA);
  EXPECT_EQ(p.data, "untouched");
}

// Odd byte counts are refused, whatever their checksum: the last byte would
// be half a word, which the images cannot take without losing or inventing
// the other half. The refusal happens before any data digit is read, so the
// data field's end is never passed.
TEST(HexParse, RefusesOddByteCounts) {
  for (unsigned n : {1u, 3u, 15u, 17u, 253u, 255u}) {
    std::vector<uint8_t> bytes;
    for (unsigned i = 0; i < n; ++i) bytes.push_back(static_cast<uint8_t>(0x11 * i + 5));
    const std::string line = hextest::Record(0x0100, 0, bytes);
    SCOPED_TRACE(line);
    ASSERT_EQ(line.size(), 2 * n + 11);
    EXPECT_FALSE(Parse(line).ok);
    // The same record one byte longer (even) passes.
    if (n == 255) continue;
    bytes.push_back(0xA5);
    EXPECT_TRUE(Parse(hextest::Record(0x0100, 0, bytes)).ok);
  }
}

TEST(HexParse, LongestEvenRecordDecodesEveryWord) {
  std::vector<uint16_t> words;
  for (unsigned i = 0; i < 127; ++i) words.push_back(static_cast<uint16_t>(i * 0x0203 + 0x3A00));
  const std::string line = hextest::Record(0xFF00, 0, hextest::WordBytes(words));
  ASSERT_EQ(line.size(), 254u * 2 + 11);
  const Parsed p = Parse(line);
  ASSERT_TRUE(p.ok);
  EXPECT_EQ(p.addr, 0x7F80);
  EXPECT_EQ(p.count, 127);
  EXPECT_EQ(p.data, hextest::WordsText(words));
}

// Every checksum but the right one is refused, for every byte of a record.
TEST(HexParse, EveryWrongChecksumIsRefused) {
  const std::string good = hextest::Record(0x400E, 0, {0xF1, 0x3F});
  ASSERT_TRUE(Parse(good).ok);
  const std::string body = good.substr(0, good.size() - 2);
  for (unsigned c = 0; c < 256; ++c) {
    const std::string line = body + hextest::Hex2(c);
    if (line == good) continue;
    EXPECT_FALSE(Parse(line).ok) << line;
  }
}

// The view form stops at the view's end even where the characters behind it
// would complete a record: nothing past the line is read.
TEST(HexParse, ViewsEndWhereTheLineEnds) {
  const std::string buffer = std::string(":040000000528FF3F91") + ":00000001FF";
  uint16_t a = 0, c = 0, t = 0;
  std::string d;
  for (std::size_t len = 0; len < 19; ++len) {
    EXPECT_FALSE(ParseHexRecordView(std::string_view(buffer.data(), len), a, c, d, t)) << len;
  }
  EXPECT_TRUE(ParseHexRecordView(std::string_view(buffer.data(), 19), a, c, d, t));
  EXPECT_FALSE(ParseHexRecordView(std::string_view(buffer.data(), 20), a, c, d, t));
  // Characters after an embedded NUL still count as part of the line.
  EXPECT_FALSE(ParseHexRecord(std::string(":00000001FF\0", 12), a, c, d, t));
  std::string withNul = ":00000001FF";
  withNul[0] = '\0';
  EXPECT_TRUE(ParseHexRecord(withNul, a, c, d, t));
}

}  // namespace

// Extended address records give the base byte address of the records after
// them; every other record, and an address record of the wrong size, gives none.
TEST(HexParse, ExtendedAddressRecordsGiveTheBase) {
  struct Case {
    const char* line;
    bool isBase;
    uint32_t base;
  };
  const Case cases[] = {
      {":020000040000FA", true, 0x00000},  // what INHX32 files start with
      {":020000040001F9", true, 0x10000},  // PIC18 configuration space and above
      {":02000004ABCD82", true, 0xABCD0000},
      {":02000004abcd82", true, 0xABCD0000},  // lower case
      {":020000020000FC", true, 0x00000},     // segment 0
      {":020000021000EC", true, 0x10000},     // segment 1000h: 10000h
      {":020000020210EA", true, 0x02100},     // segment 0210h: 2100h
      {":02000002FFFFFE", true, 0xFFFF0},
      {":0400000300001234B3", false, 0},  // start segment address
      {":0400000500001234B1", false, 0},  // start linear address
      {":02000000FFFF00", false, 0},      // data
      {":00000001FF", false, 0},          // end of file
      {":00000004FC", false, 0},          // linear address without its word
      {":0400000400000001F7", false, 0},  // linear address with two words
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const Parsed p = Parse(c.line);
    ASSERT_TRUE(p.ok);
    uint32_t base = 0xDEADBEEF;
    EXPECT_EQ(HexRecords::ExtendedAddressBase(p.type, p.count, p.data, base), c.isBase);
    EXPECT_EQ(base, c.isBase ? c.base : 0xDEADBEEF);
  }
}

TEST(HexParse, FullWordAddressStopsAbove64K) {
  struct Case {
    uint32_t base;
    uint16_t addr;  // word address within the 64 KB the record's address field spans
    bool inside;
    uint16_t word;
  };
  const Case cases[] = {
      {0x00000, 0x0000, true, 0x0000}, {0x00000, 0x2007, true, 0x2007},  // configuration word, byte 400Eh
      {0x00000, 0x7FFF, true, 0x7FFF},                                   // byte FFFEh (or FFFFh): the last inside
      {0x02100, 0x0000, true, 0x1080},                                   // segment base 2100h
      {0x0FFF0, 0x0007, true, 0x7FFF},                                   // byte FFFEh through a segment base
      {0x0FFF0, 0x0008, false, 0},                                       // byte 10000h
      {0x10000, 0x0000, false, 0},     {0x10000, 0x2007, false, 0},      // would alias the configuration word
      {0xFFFF0000, 0x7FFF, false, 0},                                    // no wrap-around at 4 GB
      {0xFFFF0, 0x7FFF, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.base) + " + word " + std::to_string(c.addr));
    uint16_t word = 0xAAAA;
    EXPECT_EQ(HexRecords::FullWordAddress(c.base, c.addr, word), c.inside);
    EXPECT_EQ(word, c.inside ? c.word : 0xAAAA);
  }
}

// A file's lines in order: what each one is to the reader, and where its data goes.
TEST(HexParse, RecordReaderFollowsTheAddressRecords) {
  using Step = HexRecords::HexRecordReader::Step;
  struct Line {
    const char* line;
    Step step;
    uint16_t addr;  // full word address, for data
  };
  const Line lines[] = {
      {":020000040000FA", Step::Skip, 0},  // upper address 0: nothing stored for it
      {":02000000FFFF00", Step::Data, 0x0000},
      {":02400E00F13F80", Step::Data, 0x2007},
      {":0400000500001234B1", Step::Skip, 0},  // start linear address
      {":0400000300001234B3", Step::Skip, 0},  // start segment address
      {":020000040001F9", Step::Skip, 0},      // upper address 1: above every image
      {":02000000FFFF00", Step::Skip, 0},
      {":02400E00F13F80", Step::Skip, 0},
      {":020000021000EC", Step::Skip, 0},  // segment 1000h: still above
      {":02000000FFFF00", Step::Skip, 0},
      {":020000020210EA", Step::Skip, 0},  // segment 0210h: byte 2100h on
      {":02000000FFFF00", Step::Data, 0x1080},
      {":02000002FFFFFE", Step::Skip, 0},  // segment FFFFh: byte FFFF0h on
      {":020000040000FA", Step::Skip, 0},  // back to the bottom
      {":0207FE00250CC8", Step::Data, 0x03FF},
      {":0200000600FFF9", Step::Data, 0x0000},  // any other type is data
      {"", Step::Skip, 0},
      {" \t \r", Step::Skip, 0},                      // nothing on the line
      {"\t:0207FE00250CC8  ", Step::Data, 0x03FF},    // blanks around a record
      {"\xEF\xBB\xBF:02000000FFFF00", Step::Bad, 0},  // a byte-order mark after line 1
      {":00000004FC", Step::Bad, 0},                  // an address record without its word
  };
  HexRecords::HexRecordReader reader;
  int number = 0;
  for (const Line& l : lines) {
    SCOPED_TRACE(l.line);
    ASSERT_EQ(reader.Next(l.line), l.step);
    EXPECT_EQ(reader.LineNumber(), ++number);
    if (l.step == Step::Data) {
      EXPECT_EQ(reader.Addr, l.addr);
    }
  }
  EXPECT_EQ(reader.Fault, "an extended address record needs exactly two data bytes");
  const struct {
    const char* line;
    Step step;
  } firsts[] = {
      {":00000001FF", Step::End},
      {"\xEF\xBB\xBF:00000001FF", Step::End},  // a byte-order mark on the first line
      {":02000000FFFF01", Step::Bad},
  };
  for (const auto& f : firsts) {
    SCOPED_TRACE(f.line);
    HexRecords::HexRecordReader fresh;
    EXPECT_EQ(fresh.Next(f.line), f.step);
  }
}

// The column of a fault counts on the line as it stands in the file: blanks
// and tabs before the record count one column each, a character of several
// UTF-8 bytes one, any other byte one, and the first line's byte-order mark
// none, as an editor shows none.
TEST(HexParse, RecordReaderCountsColumnsOnTheLineAsItStands) {
  const struct {
    bool first;  // the file's first line
    std::string line, fault;
  } cases[] = {
      {false, ":0200020034G2B7", "the data is not hexadecimal: column 12 holds \"G\""},
      {false, "    :0200020034G2B7", "the data is not hexadecimal: column 16 holds \"G\""},
      {false, "\t:0200020034G2B7", "the data is not hexadecimal: column 13 holds \"G\""},
      {false, " \t \t:0G000001FF", "the byte count is not hexadecimal: column 7 holds \"G\""},
      {false, "  :0200z000FFFF00", "the address is not hexadecimal: column 8 holds \"z\""},
      {false, "  :02000000FFFF0g  ", "the checksum is not hexadecimal: column 17 holds \"g\""},
      {true, "\xEF\xBB\xBF:0200020034G2B7", "the data is not hexadecimal: column 12 holds \"G\""},
      {true, "\xEF\xBB\xBF\t  :0200020034G2B7", "the data is not hexadecimal: column 15 holds \"G\""},
      // a mark that is not the first line's is a character like any other: it
      // stands where the record's mark belongs, and the colon falls into the count
      {false, "\xEF\xBB\xBF:0200020034G2B7", "the byte count is not hexadecimal: column 2 holds \":\""},
      // a mark of two bytes ("ö") is one character, the mark, in column 1
      {false,
       "\xC3\xB6"
       "0200020034G2B7",
       "the data is not hexadecimal: column 12 holds \"G\""},
      {false,
       "  :0200000034\xE2\x82\xAC"
       "2B8",
       "the data is not hexadecimal: column 14 holds \"\xE2\x82\xAC\""},
      // bytes that are no UTF-8 count one column each, stray continuation bytes included
      {false,
       "  \xBD\xBD"
       "0200020034G2B7",
       "the byte count is not hexadecimal: column 4 holds the byte BDh"},
      {false,
       "\xE2\x82"
       "0200020034G2B7",
       "the byte count is not hexadecimal: column 2 holds the byte 82h"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    HexRecords::HexRecordReader reader;
    if (!c.first) {
      ASSERT_EQ(reader.Next(""), HexRecords::HexRecordReader::Step::Skip);
    }
    ASSERT_EQ(reader.Next(c.line), HexRecords::HexRecordReader::Step::Bad);
    EXPECT_EQ(reader.Fault, c.fault);
  }
}

// Every refusal of the parser has its reason in words, pointing at the column.
TEST(HexParse, FaultsSayWhatIsWrong) {
  const struct {
    std::string line, fault;
  } cases[] = {
      {":02000000FFFF00", ""},
      {"", "the line is too short for a record"},
      {":0", "the line is too short for a record"},
      {":G2000000FFFF00", "the byte count is not hexadecimal: column 2 holds \"G\""},
      {":02000000FFFF00 ", "the record has 16 characters, but a record of 2 bytes has 15"},
      {":0300000001020301", "the byte count 3 is odd: half a word"},
      {":0200z000FFFF00", "the address is not hexadecimal: column 6 holds \"z\""},
      {":020000\x01"
       "0FFFF00",
       "the record type is not hexadecimal: column 8 holds the byte 01h"},
      {":02000000FFxF00", "the data is not hexadecimal: column 12 holds \"x\""},
      {":02000000FFFF0g", "the checksum is not hexadecimal: column 15 holds \"g\""},
      {":02000000FFFF01", "the checksum is 01, but the record needs 00"},
      {":02000000ffff0a", "the checksum is 0a, but the record needs 00"},
  };
  for (const auto& c : cases) ExpectFault(c.line, c.fault);
}

// A record's length counts characters, as its columns do: a character of
// several UTF-8 bytes is one, and where a digit belongs it is refused as what
// an editor shows there. A byte that is no UTF-8 is a character of its own.
TEST(HexParse, LengthsAndColumnsCountCharacters) {
  const struct {
    std::string line, fault;
  } cases[] = {
      // "ö" (2 bytes) in the data: 16 characters, 17 bytes
      {":02000000\xC3\xB6"
       "3412B8",
       "the record has 16 characters, but a record of 2 bytes has 15"},
      // 14 characters, though its 15 bytes are what such a record has
      {":02000000\xC3\xB6"
       "12B8",
       "the record has 14 characters, but a record of 2 bytes has 15"},
      {":02000000FFFF00\xC3\xA9", "the record has 16 characters, but a record of 2 bytes has 15"},
      {":\xC3\xB6", "the line is too short for a record"},
      // the 15 characters of such a record, one of them no digit
      {":0200000034\xE2\x82\xAC"
       "2B8",
       "the data is not hexadecimal: column 12 holds \"\xE2\x82\xAC\""},
      {":02000000\xC3\xB6"
       "312B8",
       "the data is not hexadecimal: column 10 holds \"\xC3\xB6\""},
      {":\xC3\xB6"
       "2000000FFFF00",
       "the byte count is not hexadecimal: column 2 holds \"\xC3\xB6\""},
      {":0200000034\xF0\x9F\x98\x80"
       "2B8",
       "the data is not hexadecimal: column 12 holds \"\xF0\x9F\x98\x80\""},
      {":02000000FFFF0\xC3\xA9", "the checksum is not hexadecimal: column 15 holds \"\xC3\xA9\""},
      // ASCII, as before: printable in quotes, a control by its byte
      {":02000000G312B8", "the data is not hexadecimal: column 10 holds \"G\""},
      {":02000000 312B8", "the data is not hexadecimal: column 10 holds \" \""},
      {":02000000\x7F"
       "312B8",
       "the data is not hexadecimal: column 10 holds the byte 7Fh"},
      // bytes that are no UTF-8: each a character, named by the byte
      {":02000000\xC3"
       "312B8",
       "the data is not hexadecimal: column 10 holds the byte C3h"},
      {":02000000\xE2\x82"
       "12B8",
       "the data is not hexadecimal: column 10 holds the byte E2h"},
      {":02000000\xC0\xB6"
       "12B8",
       "the data is not hexadecimal: column 10 holds the byte C0h"},  // overlong
      // characters that show no glyph: by their code points
      {":02000000\xE2\x80\x8B"
       "312B8",
       "the data is not hexadecimal: column 10 holds the character U+200B"},
      {":02000000\xE2\x80\xAE"
       "312B8",
       "the data is not hexadecimal: column 10 holds the character U+202E"},
      {":02000000\xC2\x85"
       "312B8",
       "the data is not hexadecimal: column 10 holds the character U+0085"},
      {":02000000\xEF\xBB\xBF"
       "312B8",
       "the data is not hexadecimal: column 10 holds the character U+FEFF"},
      {":02000000\xF3\xA0\x81\x81"
       "312B8",
       "the data is not hexadecimal: column 10 holds the character U+E0041"},
      // the mark, not examined, may be any one character
      {"\xC3\xB6"
       "02000000FFFF00",
       ""},
      {"\xE2\x82\xAC"
       "02000000FFFF00",
       ""},
  };
  for (const auto& c : cases) {
    ExpectFault(c.line, c.fault);
    if (c.fault.empty()) {
      EXPECT_EQ(Parse(c.line).data, "FFFF") << c.line;
    }
  }
}
