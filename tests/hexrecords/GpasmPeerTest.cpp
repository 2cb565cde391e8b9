// Real HEX files from a peer: gpasm assembles a small program for each part,
// with its configuration word, ID locations and data EEPROM. Every line of
// the file must parse to the words placed in the source, and the builders,
// given those words in the images, must write the same lines again.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "ImageWindows.h"
#include "device/HexRecords.h"
#include "platform/services/Conversions.h"
#include "tests/services/TempDir.h"
#include "tests/support/Gpasm.h"

#ifndef TOVIK_GPASM
#error "TOVIK_GPASM (the path of gpasm, empty when not found) must be defined by the build"
#endif

using namespace HexRecords;

namespace hextest {
namespace {

using Chip = gpasmtest::Part;

const Chip kChips[] = {
    {"16f628a", 0x07FF, 0x3FFF, 0x2007, 0x2000, 128, 0x3F18, "1A2B"},
    {"16f84a", 0x03FF, 0x3FFF, 0x2007, 0x2000, 64, 0x3FF1, "C0DE"},
    // 3FFh holds the factory oscillator calibration; gpasm keeps code out of it.
    {"12f675", 0x03FE, 0x3FFF, 0x2007, 0x2000, 128, 0x31C4, "0675"},
    {"12c508", 0x01FF, 0x0FFF, 0x0FFF, 0x0200, 0, 0x0FEA, "508F"},
    {"16f877a", 0x1FFF, 0x3FFF, 0x2007, 0x2000, 256, 0x3F72, "877A"},
};

struct Case {
  const Chip* chip;
  const char* format;  // gpasm's -a: inhx32 (its default) or inhx8m
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.chip->processor << " " << c.format; }

std::string Name(const ::testing::TestParamInfo<Case>& info) {
  return std::string("p") + info.param.chip->processor + "_" + info.param.format;
}

std::vector<Case> Cases() {
  std::vector<Case> cases;
  for (const Chip& c : kChips)
    for (const char* f : {"inhx32", "inhx8m"}) cases.push_back({&c, f});
  return cases;
}

// The run that fills whole records: 16 words, two 16-byte records.
constexpr int kWholeRun = 16;

class GpasmPeer : public ImageWindowsTest, public ::testing::WithParamInterface<Case> {
 protected:
  // Assembles the chip's program; the lines of the HEX file, or a failure.
  ::testing::AssertionResult Assemble(std::vector<std::string>& lines) {
    const Chip& chip = *GetParam().chip;
    const std::string hexPath = dir_ + "/" + chip.processor + ".hex";
    if (auto ok = gpasmtest::Assemble(TOVIK_GPASM, gpasmtest::Source(chip, kWholeRun), GetParam().format,
                                      dir_ + "/" + chip.processor + ".asm", hexPath);
        !ok)
      return ok;
    std::ifstream in(hexPath);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    if (lines.empty()) return ::testing::AssertionFailure() << "gpasm wrote no records";
    return ::testing::AssertionSuccess();
  }

  const TempDir scratch_{"hexrecords"};
  const std::string dir_ = scratch_.Path();
};

TEST_P(GpasmPeer, LinesParseToTheSourceAndTheBuildersWriteThemAgain) {
  const Chip& chip = *GetParam().chip;
  const bool inhx32 = std::string(GetParam().format) == "inhx32";
  std::vector<std::string> lines;
  ASSERT_TRUE(Assemble(lines));
  SCOPED_TRACE(gpasmtest::Source(chip, kWholeRun));

  const std::map<int, uint16_t> program = gpasmtest::ProgramWords(chip, kWholeRun);
  const std::map<int, uint8_t> eeprom = gpasmtest::EepromBytes(chip);
  for (const auto& [a, w] : program) SetWord(a, platform::IntToHex(w, 4));
  for (const auto& [e, b] : eeprom) SetByte(e, platform::IntToHex(b, 2));

  std::map<int, uint16_t> programRead;
  std::map<int, uint8_t> eepromRead;
  int configRecords = 0, idRecords = 0, extended = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    SCOPED_TRACE(line);
    uint16_t addr = 0, count = 0, type = 0;
    std::string data;
    ASSERT_TRUE(ParseHexRecord(line, addr, count, data, type));
    ASSERT_EQ(data.size(), 4u * count);
    auto word = [&](int k) {
      return static_cast<uint16_t>(platform::StrToInt("$" + data.substr(4 * static_cast<std::size_t>(k), 4)));
    };
    if (type == 1) {
      EXPECT_EQ(line, HexEofRecord);
      EXPECT_EQ(i, lines.size() - 1) << "the end record is the last line";
      continue;
    }
    if (type == 4) {  // the upper half of a 32-bit address: 0 for these parts
      EXPECT_EQ(data, "0000");
      ++extended;
      continue;
    }
    ASSERT_EQ(type, 0);
    // The builders make records of at most 8 words, as gpasm does here.
    ASSERT_LE(count, 8);
    if (addr == chip.cfgAddr) {
      ASSERT_EQ(count, 1);
      EXPECT_EQ(word(0), chip.config);
      EXPECT_EQ(BuildWordHexRecord(static_cast<uint16_t>(2 * chip.cfgAddr), chip.config), line);
      ++configRecords;
    } else if (addr == chip.idAddr) {
      ASSERT_EQ(count, 4);
      for (int k = 0; k < 4; ++k)
        EXPECT_EQ(data.substr(4 * static_cast<std::size_t>(k), 4), "000" + std::string(1, chip.id[k]));
      EXPECT_EQ(BuildIDCodeHexRecord(static_cast<uint16_t>(2 * chip.idAddr), chip.id), line);
      ++idRecords;
    } else if (chip.eepromSize > 0 && addr >= 0x2100) {
      const int e = addr - 0x2100;
      ASSERT_LE(e + count, chip.eepromSize);
      for (int k = 0; k < count; ++k) {
        EXPECT_EQ(word(k) >> 8, 0) << "EEPROM words have a zero high byte";
        EXPECT_TRUE(eepromRead.emplace(e + k, static_cast<uint8_t>(word(k))).second) << "twice: " << e + k;
      }
      EXPECT_EQ(BuildDataMemHexRecord(e, count), line);
    } else {
      ASSERT_LE(addr + count - 1, chip.lastProg);
      for (int k = 0; k < count; ++k)
        EXPECT_TRUE(programRead.emplace(addr + k, word(k)).second) << "twice: " << addr + k;
      EXPECT_EQ(BuildProgMemHexRecord(addr, count), line);
    }
  }
  EXPECT_EQ(programRead, program);
  EXPECT_EQ(eepromRead, eeprom);
  EXPECT_EQ(configRecords, 1);
  EXPECT_EQ(idRecords, 1);
  EXPECT_EQ(extended, inhx32 ? 1 : 0);
  EXPECT_EQ(lines.back(), HexEofRecord);
}

INSTANTIATE_TEST_SUITE_P(Parts, GpasmPeer, ::testing::ValuesIn(Cases()), Name);

}  // namespace
}  // namespace hextest
