/*
 * Checks the device table against a reference kept as a pipe-separated text table in a raw string.
 * ParseReference turns the text into rows of cells keyed by column header, and ExpectRowMatches
 * compares every field of each DevTable row with its reference row. Hex and RefName convert the
 * cell text, and kFlags lets ExpectRowMatches and SameProfile walk the thirteen Boolean fields
 * through member pointers. Further tests check the order of the named rows, the tie between Flags
 * bit 0x02 and Algo 3, and that FindDevice copies only on an exact, case-sensitive whole-name
 * match.
 */
#include "device/PicDevices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace pd = PicDevices;

namespace {

// The catalogue as published for the parts, kept here as text and parsed below so the
// check does not share a single keystroke with the table in the code. Numbers are
// hexadecimal, the Boolean column names the flags that are set.
constexpr const char* kReference = R"(
| row | `Name` | `Socket` | `PMLast` | `DMLast` | Booleans that are True | `CPMask` | `CPNone` | `CPUpper34` | `CPUpper12` | `CPAll` | `IDAddr` | `CfgAddr` | `InUse` | `Algo` | `Flags` | `Core` |
|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|
| 0 | "12c508/518" | 0 | 01FF | 0000 | `HasWdt`, `HasMclr`, `HasOscal` | 0008 | 0FE8 | 0000 | 0000 | 0000 | 0200 | 0FFF | 1 | 4 | 60 | 0 |
| 1 | "12c509/519" | 0 | 03FF | 0000 | `HasWdt`, `HasMclr`, `HasOscal` | 0008 | 0FE8 | 0000 | 0000 | 0000 | 0400 | 0FFF | 1 | 4 | 60 | 0 |
| 2 | "12f629/675" | 0 | 03FF | 007F | `HasEeprom`, `HasWdt`, `HasPwrt`, `HasBor`, `HasMclr`, `HasCpd`, `HasOscal` | 0000 | 0000 | 0000 | 0000 | 0000 | 2000 | 2007 | 1 | 3 | 0A | 1 |
| 3 | "12ce673" | 0 | 03FF | 0000 | `MultiLevelCP`, `HasWdt`, `HasPwrt`, `HasMclr`, `HasOscal` | 0000 | 0000 | 0000 | 0000 | 0000 | 2000 | 2007 | 1 | 2 | 08 | 1 |
| 4 | "12ce674" | 0 | 07FF | 0000 | `MultiLevelCP`, `HasWdt`, `HasPwrt`, `HasMclr`, `HasOscal` | 0000 | 0000 | 0000 | 0000 | 0000 | 2000 | 2007 | 1 | 2 | 08 | 1 |
| 5 | "16c554" | 1 | 01FF | 0000 | `HasWdt`, `HasPwrt` | 3F30 | 3FB0 | 0000 | 0000 | 0080 | 2000 | 2007 | 1 | 2 | 20 | 1 |
| 6 | "16c558" | 1 | 07FF | 0000 | `MultiLevelCP`, `HasWdt`, `HasPwrt` | 3F30 | 3FB0 | 15D0 | 2AE0 | 0080 | 2000 | 2007 | 1 | 2 | 20 | 1 |
| 7 | "16c61/71" | 1 | 03FF | 0000 | `HasWdt`, `HasPwrt`, `PwrtActiveHigh` | 0010 | 3FF0 | 0000 | 0000 | 3FE0 | 2000 | 2007 | 1 | 2 | 20 | 1 |
| 8 | "16c62" | 2 | 07FF | 0000 | `HasWdt`, `HasPwrt`, `PwrtActiveHigh` | 0030 | 3FB0 | 3F90 | 3FA0 | 3F80 | 2000 | 2007 | 1 | 2 | 20 | 1 |
| 9 | "16c62A/62B/72/72A" | 2 | 07FF | 0000 | `HasWdt`, `HasPwrt`, `HasBor` | 3F30 | 3FB0 | 1590 | 2AA0 | 0080 | 2000 | 2007 | 1 | 2 | 20 | 1 |
| 10 | "16c63/63A/73A/73B" | 2 | 0FFF | 0000 | `MultiLevelCP`, `HasWdt`, `HasPwrt`, `HasBor` | 3F30 | 3FB0 | 1590 | 2AA0 | 0080 | 2000 | 2007 | 1 | 2 | 20 | 1 |
| 11 | "16c64" | 2 | 07FF | 0000 | `MultiLevelCP`, `HasWdt`, `HasPwrt`, `PwrtActiveHigh` | 0030 | 3FB0 | 3F90 | 3FA0 | 3F80 | 2000 | 2007 | 1 | 2 | 20 | 1 |
| 12 | "16c65/74" | 2 | 0FFF | 0000 | `MultiLevelCP`, `HasWdt`, `HasPwrt`, `PwrtActiveHigh` | 0030 | 3FB0 | 3F90 | 3FA0 | 3F80 | 2000 | 2007 | 1 | 2 | 20 | 1 |
| 13 | "16c65A/65B/74A/74B" | 2 | 0FFF | 0000 | `MultiLevelCP`, `HasWdt`, `HasPwrt`, `HasBor` | 3F30 | 3FB0 | 1590 | 2AA0 | 0080 | 2000 | 2007 | 1 | 2 | 20 | 1 |
| 14 | (empty) | 1 | 03FF | 0000 | `HasWdt`, `HasPwrt`, `PwrtActiveHigh` | 0010 | 3FF0 | 0000 | 0000 | 3FE0 | 0000 | 2007 | 1 | 2 | 20 | 1 |
| 15 | "16c73" | 2 | 0FFF | 0000 | `MultiLevelCP`, `HasWdt`, `HasPwrt`, `PwrtActiveHigh` | 0030 | 3FB0 | 3F90 | 3FA0 | 3F80 | 2000 | 2007 | 1 | 2 | 20 | 1 |
| 16 | "16f83" | 1 | 01FF | 003F | `HasEeprom`, `HasWdt`, `HasPwrt` | 3FF0 | 3FF0 | 0000 | 0000 | 0000 | 2000 | 2007 | 1 | 3 | 22 | 1 |
| 17 | "16c84" | 1 | 03FF | 003F | `HasEeprom`, `HasWdt`, `HasPwrt`, `PwrtActiveHigh` | 0010 | 3FF0 | 0000 | 0000 | 0060 | 2000 | 2007 | 1 | 3 | 22 | 1 |
| 18 | "16f84" | 1 | 03FF | 003F | `HasEeprom`, `HasWdt`, `HasPwrt` | 3FF0 | 3FF0 | 0000 | 0000 | 0000 | 2000 | 2007 | 1 | 3 | 22 | 1 |
| 19 | "16c710" | 1 | 01FF | 0000 | `HasWdt`, `HasPwrt`, `HasBor` | 3FB0 | 3FB0 | 0000 | 0000 | 0000 | 2000 | 2007 | 1 | 2 | 20 | 1 |
| 20 | "16c711" | 1 | 03FF | 0000 | `HasWdt`, `HasPwrt`, `HasBor` | 3FB0 | 3FB0 | 0000 | 0000 | 0000 | 2000 | 2007 | 1 | 2 | 20 | 1 |
| 21 | "16f628" | 1 | 07FF | 007F | `HasEeprom`, `MultiLevelCP`, `HasWdt`, `HasPwrt`, `HasBor`, `HasMclr`, `HasLvp`, `HasCpd` | 0000 | 0000 | 0000 | 0000 | 0000 | 2000 | 2007 | 1 | 3 | 22 | 1 |
| 22 | "16f628a" | 1 | 07FF | 007F | `HasEeprom`, `HasWdt`, `HasPwrt`, `HasBor`, `HasMclr`, `HasLvp`, `HasCpd` | 0000 | 0000 | 0000 | 0000 | 0000 | 2000 | 2007 | 1 | 3 | 0A | 1 |
| 23 | "16f630/676" | 0 | 03FF | 007F | `HasEeprom`, `HasWdt`, `HasPwrt`, `HasBor`, `HasMclr`, `HasCpd`, `HasOscal` | 0000 | 0000 | 0000 | 0000 | 0000 | 2000 | 2007 | 1 | 3 | 0A | 1 |
| 24 | "16f873/874" | 2 | 0FFF | 007F | `HasEeprom`, `MultiLevelCP`, `HasWdt`, `HasPwrt`, `HasBor`, `HasLvp`, `HasDebug`, `HasWrt`, `HasCpd` | 0000 | 0000 | 0000 | 0000 | 0000 | 2000 | 2007 | 1 | 3 | 22 | 1 |
| 25 | "16f876/877" | 2 | 1FFF | 00FF | `HasEeprom`, `MultiLevelCP`, `HasWdt`, `HasPwrt`, `HasBor`, `HasLvp`, `HasDebug`, `HasWrt`, `HasCpd` | 0000 | 0000 | 0000 | 0000 | 0000 | 2000 | 2007 | 1 | 3 | 22 | 1 |
| 26 | "16f873a/874a" | 2 | 0FFF | 007F | `HasEeprom`, `HasWdt`, `HasPwrt`, `HasBor`, `HasLvp`, `HasDebug`, `HasWrt`, `HasCpd` | 0000 | 0000 | 0000 | 0000 | 0000 | 2000 | 2007 | 1 | 3 | 32 | 1 |
| 27 | "16f876a/877a" | 2 | 1FFF | 00FF | `HasEeprom`, `HasWdt`, `HasPwrt`, `HasBor`, `HasLvp`, `HasDebug`, `HasWrt`, `HasCpd` | 0000 | 0000 | 0000 | 0000 | 0000 | 2000 | 2007 | 1 | 3 | 32 | 1 |
| 28 | (empty) | 0 | 07FF | 0000 | `HasWdt` | 0008 | 0FF8 | 0000 | 0000 | 0000 | 0800 | 0FFF | 0 | 1 | 00 | 0 |
| 29 | (empty) | 0 | 07FF | 0000 | `HasWdt` | 0008 | 0FF8 | 0000 | 0000 | 0000 | 0800 | 0FFF | 0 | 1 | 00 | 0 |
| 30 | (empty) | 0 | 0000 | 0000 | `HasWdt` | 0000 | 0000 | 0000 | 0000 | 0000 | 0000 | 0000 | 0 | 0 | 00 | 0 |
)";

// One parsed reference row; a missing column makes at() throw and fail the test.
struct RefRow {
  std::map<std::string, std::string> cell;  // by column header, backticks removed
};

// Trims spaces only; an empty or all-space string gives "", for example "  0FFF " gives "0FFF".
std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(' ');
  const auto e = s.find_last_not_of(' ');
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// Removes every occurrence of c, wherever it appears.
std::string Strip(std::string s, char c) {
  std::string out;
  for (char ch : s)
    if (ch != c) out += ch;
  return out;
}

// After the leading bar is dropped, getline splits on '|'; the trailing bar adds no empty cell, so
// "| a | b |" gives {"a", "b"}.
std::vector<std::string> Cells(const std::string& line) {
  std::vector<std::string> cells;
  std::stringstream in(line.substr(1));  // skip the leading bar
  std::string cell;
  while (std::getline(in, cell, '|')) cells.push_back(Trim(Strip(cell, '`')));
  return cells;
}

// The first line starting with '|' becomes the headers; other lines, such as the raw string's
// opening empty line, are skipped.
std::vector<RefRow> ParseReference() {
  std::stringstream in(kReference);
  std::string line;
  std::vector<std::string> headers;
  std::vector<RefRow> rows;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] != '|') continue;
    const auto cells = Cells(line);
    if (headers.empty()) {
      headers = cells;
      continue;
    }
    // The separator row's first cell is "---".
    if (cells[0].starts_with("---")) continue;
    // A wrong cell count is reported but the row is kept, filled up to the shorter of the two
    // lengths.
    EXPECT_EQ(cells.size(), headers.size()) << line;
    RefRow row;
    for (std::size_t i = 0; i < cells.size() && i < headers.size(); ++i) row.cell[headers[i]] = cells[i];
    rows.push_back(row);
  }
  return rows;
}

// Base-16 std::stoul; a cell without a leading hex digit throws and ends the test.
unsigned Hex(const std::string& text) { return static_cast<unsigned>(std::stoul(text, nullptr, 16)); }

// "(empty)" stands for an unnamed row; other names lose their quotes, "\"16c62\"" giving 16c62.
std::string RefName(const std::string& cell) { return cell == "(empty)" ? std::string() : Strip(cell, '"'); }

// The thirteen flags in field order, with the name the reference uses for each.
struct FlagField {
  const char* name;
  bool pd::DevSpecs::*field;
};
// HasParity appears in no reference row, so every row must have it false.
constexpr FlagField kFlags[] = {
    {"HasEeprom", &pd::DevSpecs::HasEeprom},
    {"MultiLevelCP", &pd::DevSpecs::MultiLevelCP},
    {"HasWdt", &pd::DevSpecs::HasWdt},
    {"HasPwrt", &pd::DevSpecs::HasPwrt},
    {"PwrtActiveHigh", &pd::DevSpecs::PwrtActiveHigh},
    {"HasBor", &pd::DevSpecs::HasBor},
    {"HasMclr", &pd::DevSpecs::HasMclr},
    {"HasLvp", &pd::DevSpecs::HasLvp},
    {"HasDebug", &pd::DevSpecs::HasDebug},
    {"HasWrt", &pd::DevSpecs::HasWrt},
    {"HasCpd", &pd::DevSpecs::HasCpd},
    {"HasParity", &pd::DevSpecs::HasParity},
    {"HasOscal", &pd::DevSpecs::HasOscal},
};

void ExpectRowMatches(const pd::DevSpecs& d, const RefRow& r) {
  const auto& c = r.cell;
  EXPECT_EQ(d.Name, RefName(c.at("Name")));
  // No device name may be longer than 30 characters.
  EXPECT_LE(d.Name.size(), 30u);
  EXPECT_EQ(d.Socket, Hex(c.at("Socket")));
  EXPECT_EQ(d.PMLast, Hex(c.at("PMLast")));
  EXPECT_EQ(d.DMLast, Hex(c.at("DMLast")));
  // The flag cell is split at commas and each name trimmed.
  std::stringstream set(c.at("Booleans that are True"));
  std::vector<std::string> trueNames;
  for (std::string flag; std::getline(set, flag, ',');) trueNames.push_back(Trim(flag));
  // A flag name that kFlags lacks fails here, so a misspelt reference entry cannot pass unnoticed.
  for (const std::string& n : trueNames) {
    bool known = false;
    for (const FlagField& f : kFlags) known = known || n == f.name;
    EXPECT_TRUE(known) << "unknown flag " << n;
  }
  // Every flag is checked both ways: listed ones must be true and all others false.
  for (const FlagField& f : kFlags) {
    const bool expected = std::find(trueNames.begin(), trueNames.end(), f.name) != trueNames.end();
    EXPECT_EQ(d.*f.field, expected) << f.name;
  }
  EXPECT_EQ(d.CPMask, Hex(c.at("CPMask")));
  EXPECT_EQ(d.CPNone, Hex(c.at("CPNone")));
  EXPECT_EQ(d.CPUpper34, Hex(c.at("CPUpper34")));
  EXPECT_EQ(d.CPUpper12, Hex(c.at("CPUpper12")));
  EXPECT_EQ(d.CPAll, Hex(c.at("CPAll")));
  EXPECT_EQ(d.IDAddr, Hex(c.at("IDAddr")));
  EXPECT_EQ(d.CfgAddr, Hex(c.at("CfgAddr")));
  EXPECT_EQ(d.InUse, Hex(c.at("InUse")));
  EXPECT_EQ(d.Algo, Hex(c.at("Algo")));
  EXPECT_EQ(d.Flags, Hex(c.at("Flags")));
  EXPECT_EQ(d.Core, Hex(c.at("Core")));
}

// Field-by-field comparison of two records, the name included, for the FindDevice tests.
bool SameProfile(const pd::DevSpecs& a, const pd::DevSpecs& b) {
  if (a.Name != b.Name) return false;
  for (const FlagField& f : kFlags)
    if (a.*f.field != b.*f.field) return false;
  return a.Socket == b.Socket && a.PMLast == b.PMLast && a.DMLast == b.DMLast && a.CPMask == b.CPMask &&
         a.CPNone == b.CPNone && a.CPUpper34 == b.CPUpper34 && a.CPUpper12 == b.CPUpper12 && a.CPAll == b.CPAll &&
         a.IDAddr == b.IDAddr && a.CfgAddr == b.CfgAddr && a.InUse == b.InUse && a.Algo == b.Algo &&
         a.Flags == b.Flags && a.Core == b.Core;
}

TEST(DevTable, EveryFieldOfEveryRowMatchesTheReference) {
  const auto ref = ParseReference();
  // The reference must have as many rows as DevCount, and the table exactly 31.
  ASSERT_EQ(ref.size(), pd::DevCount);
  ASSERT_EQ(pd::DevTable.size(), 31u);
  for (std::size_t i = 0; i < ref.size(); ++i) {
    SCOPED_TRACE("row " + std::to_string(i));
    // The row column must equal the index, so a reordered reference row fails here.
    ASSERT_EQ(std::stoul(ref[i].cell.at("row")), i);
    ExpectRowMatches(pd::DevTable[i], ref[i]);
  }
}

TEST(DevTable, ListsTwentySevenNamesInTableOrder) {
  const std::vector<std::string> expected = {"12c508/518",
                                             "12c509/519",
                                             "12f629/675",
                                             "12ce673",
                                             "12ce674",
                                             "16c554",
                                             "16c558",
                                             "16c61/71",
                                             "16c62",
                                             "16c62A/62B/72/72A",
                                             "16c63/63A/73A/73B",
                                             "16c64",
                                             "16c65/74",
                                             "16c65A/65B/74A/74B",
                                             "16c73",
                                             "16f83",
                                             "16c84",
                                             "16f84",
                                             "16c710",
                                             "16c711",
                                             "16f628",
                                             "16f628a",
                                             "16f630/676",
                                             "16f873/874",
                                             "16f876/877",
                                             "16f873a/874a",
                                             "16f876a/877a"};
  std::vector<std::string> listed;
  // Unnamed rows 14, 28, 29 and 30 are skipped, leaving 27 names in table order.
  for (const pd::DevSpecs& d : pd::DevTable)
    if (!d.Name.empty()) listed.emplace_back(d.Name);
  EXPECT_EQ(listed, expected);
}

TEST(DevTable, FlagsBit1MarksExactlyTheFlashAndEepromFamily) {
  for (const pd::DevSpecs& d : pd::DevTable) {
    if (d.Name.empty()) continue;
    SCOPED_TRACE(std::string(d.Name));
    // Flags bit 0x02 is set exactly for the rows with Algo 3, and bit 0x01 on no named row.
    EXPECT_EQ((d.Flags & 0x02) != 0, d.Algo == 3);
    EXPECT_EQ(d.Flags & 0x01, 0);
  }
}

TEST(FindDevice, CopiesTheFirstExactMatch) {
  struct Case {
    std::string name;
    std::size_t row;
  } const cases[] = {
      {"16f628a", 22},                     // not row 21 "16f628": whole names are compared
      {"16f628", 21},           {"", 14},  // the first unnamed row; rows 28 to 30 are never found
      {"12c508/518", 0},        {"16f876a/877a", 27},
      {"16c62A/62B/72/72A", 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting from row 30 makes any copy visible, since it matches none of the rows sought.
    pd::DevSpecs dev = pd::DevTable[30];
    pd::FindDevice(c.name, dev);
    EXPECT_TRUE(SameProfile(dev, pd::DevTable[c.row]));
  }
}

TEST(FindDevice, LeavesTheRecordUntouchedWithoutAMatch) {
  for (const std::string name : {"16F628A", "16f628a ", "16f62", "16f628ab", "12C508/518", "16c62a/62b/72/72a"}) {
    SCOPED_TRACE(name);
    // Socket 0x77 and Flags 0x99 occur in no row, so a copy by FindDevice would change the record.
    pd::DevSpecs dev = pd::DevTable[5];
    dev.Socket = 0x77;  // a record that matches no row
    dev.Flags = 0x99;
    // Names that differ by case, a trailing space, a missing or an extra character must all leave
    // it as it was.
    const pd::DevSpecs before = dev;
    pd::FindDevice(name, dev);
    EXPECT_TRUE(SameProfile(dev, before));
  }
}

}  // namespace
