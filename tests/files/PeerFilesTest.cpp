// Real files as peers: gpasm assembles a program with its configuration
// word, ID locations and data EEPROM for several parts, in INHX32 and
// INHX8M, and srec_cat rewrites the same image with other record lengths,
// segment or linear extended address records, data above 64 KB, a start
// address record and CR LF or CR line ends. Loading any of them puts every
// word of the file into the images and fields; saving and loading again
// gives the same images, and srec_cmp finds the file's data in the saved file.
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "FilesFixture.h"
#include "tests/support/Gpasm.h"

#ifndef TOVIK_GPASM
#error "TOVIK_GPASM (the path of gpasm, empty when not found) must be defined by the build"
#endif
#ifndef TOVIK_SREC_CAT
#error "TOVIK_SREC_CAT (the path of srec_cat, empty when not found) must be defined by the build"
#endif
#ifndef TOVIK_SREC_CMP
#error "TOVIK_SREC_CMP (the path of srec_cmp, empty when not found) must be defined by the build"
#endif

namespace filestest {
namespace {

// A part as gpasm assembles for it, and the catalogue's profile of it.
struct Chip : gpasmtest::Part {
  const char* part;
};

const Chip kChips[] = {
    {{"16f628a", 0x07FF, 0x3FFF, 0x2007, 0x2000, 128, 0x3F18, "1A2B"}, "16f628a"},
    {{"16f84a", 0x03FF, 0x3FFF, 0x2007, 0x2000, 64, 0x3FF1, "C0DE"}, "16f84"},
    // 3FFh holds the factory calibration word; gpasm keeps code out of it.
    {{"12f675", 0x03FE, 0x3FFF, 0x2007, 0x2000, 128, 0x31C4, "0675"}, "12f629/675"},
    {{"12c508", 0x01FF, 0x0FFF, 0x0FFF, 0x0200, 0, 0x0FEA, "508F"}, "12c508/518"},
    {{"16f877a", 0x1FFF, 0x3FFF, 0x2007, 0x2000, 256, 0x3F72, "877A"}, "16f876a/877a"},
};

// How the file is made: gpasm's output as it is, or rewritten by srec_cat.
struct Variant {
  const char* name;
  const char* gpasmFormat;  // gpasm's -a
  const char* srecOptions;  // srec_cat's options after the input; nullptr: gpasm's file as it is
};

const Variant kVariants[] = {
    {"gpasm_inhx32", "inhx32", nullptr},
    {"gpasm_inhx8m", "inhx8m", nullptr},
    // One word a record, CR line ends.
    {"srec_words_cr", "inhx32", "-o - -intel -obs=2 -line-termination=cr"},
    // Segment address records (type 02), long records, CR LF.
    {"srec_segments_crlf", "inhx32", "-o - -intel -address-length=3 -obs=32 -crlf"},
    // Data above 64 KB behind linear address records (type 04), a start
    // address record (type 05), the longest even records, CR LF.
    {"srec_linear_above64k", "inhx32",
     "-generate 0x10000 0x10010 -constant 0xAA -generate 0x2400E 0x24010 -constant 0x55 "
     "-execution-start-address=0 -o - -intel -address-length=4 -obs=254 -crlf"},
};

struct Case {
  const Chip* chip;
  const Variant* variant;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.chip->part << " " << c.variant->name; }

std::string Name(const ::testing::TestParamInfo<Case>& info) {
  return std::string("p") + info.param.chip->processor + "_" + info.param.variant->name;
}

std::vector<Case> Cases() {
  std::vector<Case> cases;
  for (const Chip& c : kChips)
    for (const Variant& v : kVariants) cases.push_back({&c, &v});
  return cases;
}

using gpasmtest::Hex;
using gpasmtest::Quoted;
using gpasmtest::RunCommand;
using gpasmtest::Tool;

// The run that fills whole records: 150 words, across several long records.
constexpr int kWholeRun = 150;

class PeerFiles : public FilesTest, public ::testing::WithParamInterface<Case> {
 protected:
  const Chip& chip() const { return *GetParam().chip; }

  // The peer's file for this case.
  ::testing::AssertionResult Make(std::string& hexPath) {
    const std::string gpasmHex = Path("gpasm.hex");
    if (auto ok = gpasmtest::Assemble(TOVIK_GPASM, gpasmtest::Source(chip(), kWholeRun),
                                      GetParam().variant->gpasmFormat, Path("prog.asm"), gpasmHex);
        !ok)
      return ok;
    hexPath = gpasmHex;
    if (!GetParam().variant->srecOptions) return ::testing::AssertionSuccess();

    if (auto ok = Tool(TOVIK_SREC_CAT, "srec_cat", "srecord"); !ok) return ok;
    std::string out;
    const std::string srec = Quoted(TOVIK_SREC_CAT) + " " + Quoted(gpasmHex) + " -intel " +
                             GetParam().variant->srecOptions + " > " + Quoted(Path("srec.hex"));
    if (RunCommand(srec, out) != 0 || !out.empty()) return ::testing::AssertionFailure() << srec << ":\n" << out;
    hexPath = Path("srec.hex");
    return ::testing::AssertionSuccess();
  }

  // srec_cmp: the gpasm file's data, the configuration word left out, is in `saved` unchanged.
  ::testing::AssertionResult PeerFindsTheData(const std::string& saved) {
    if (auto ok = Tool(TOVIK_SREC_CMP, "srec_cmp", "srecord"); !ok) return ok;
    const std::string config = " -exclude " + Hex(2u * chip().cfgAddr) + " " + Hex(2u * chip().cfgAddr + 2);
    const std::string cmd = Quoted(TOVIK_SREC_CMP) + " " + Quoted(Path("gpasm.hex")) + " -intel" + config + " " +
                            Quoted(saved) + " -intel -crop -within " + Quoted(Path("gpasm.hex")) + " -intel" + config;
    std::string out;
    if (RunCommand(cmd, out) != 0) return ::testing::AssertionFailure() << cmd << ":\n" << out;
    return ::testing::AssertionSuccess();
  }

  static std::vector<std::string> ProgImage(int last) {
    std::vector<std::string> cells;
    for (int a = 0; a <= last; ++a) cells.push_back(ProgCell(static_cast<unsigned>(a)));
    return cells;
  }
  static std::vector<std::string> DataImage(int last) {
    std::vector<std::string> cells;
    for (int e = 0; e <= last; ++e) cells.push_back(DataCell(static_cast<unsigned>(e)));
    return cells;
  }
};

TEST_P(PeerFiles, EveryWordArrivesAndASavedFileLoadsBackTheSame) {
  std::string hex;
  ASSERT_TRUE(Make(hex));
  SCOPED_TRACE(Read(hex));
  const Chip& c = chip();
  const bool eeprom = c.eepromSize > 0;
  Use(c.part);
  Targets(true, eeprom, true, true);

  // The load: the file's words, and the blank text everywhere else.
  ASSERT_TRUE(Load(hex));
  std::vector<std::string> prog(8192, "3FFF"), data(256, "FF");
  for (const auto& [a, w] : gpasmtest::ProgramWords(c, kWholeRun))
    prog[static_cast<std::size_t>(a)] = platform::IntToHex(w, 4);
  for (const auto& [e, b] : gpasmtest::EepromBytes(c)) data[static_cast<std::size_t>(e)] = platform::IntToHex(b, 2);
  EXPECT_EQ(ProgImage(8191), prog);
  EXPECT_EQ(DataImage(255), data);
  EXPECT_EQ(toviku::ConfigWord, c.config);
  EXPECT_EQ(Main().ConfigMaskEdit->Text(), platform::IntToHex(c.config, 4));
  EXPECT_EQ(toviku::IDCode, static_cast<uint16_t>(platform::StrToInt(std::string("$") + c.id)));
  EXPECT_EQ(Main().IDCodeMaskEdit->Text(), c.id);
  EXPECT_EQ(Main().ProgEndMaskEdit->Text(), platform::IntToHex(c.lastProg, 4));
  if (eeprom) {
    EXPECT_EQ(Main().DataEndMaskEdit->Text(), platform::IntToHex(c.eepromSize - 4, 2));
  }

  // Saved over the whole part, then loaded into images filled with other text.
  const int pmLast = toviku::CurDev.PMLast, dmLast = toviku::CurDev.DMLast;
  SetRanges("0000", platform::IntToHex(pmLast, 4), "00", platform::IntToHex(dmLast, 2));
  const std::string saved = Path("saved.hex");
  Save(saved);
  EXPECT_TRUE(PeerFindsTheData(saved));
  const uint16_t savedConfig = toviku::ConfigWord;
  // The controls show every configuration bit but the band-gap bits 13-12.
  EXPECT_EQ(savedConfig, std::string(c.part) == "12f629/675" ? c.config & 0x0FFF : c.config);

  for (unsigned a = 0; a < 8192; ++a) SetProgCell(a, "0000");
  for (unsigned e = 0; e < 256; ++e) SetDataCell(e, "00");
  toviku::ConfigWord = 0;
  toviku::IDCode = 0;
  ASSERT_TRUE(Load(saved));
  EXPECT_EQ(ProgImage(pmLast), std::vector<std::string>(prog.begin(), prog.begin() + pmLast + 1));
  if (eeprom) {
    EXPECT_EQ(DataImage(dmLast), std::vector<std::string>(data.begin(), data.begin() + dmLast + 1));
  }
  EXPECT_EQ(toviku::ConfigWord, savedConfig);
  EXPECT_EQ(toviku::IDCode, static_cast<uint16_t>(platform::StrToInt(std::string("$") + c.id)));
  EXPECT_EQ(Main().ProgEndMaskEdit->Text(), platform::IntToHex(pmLast, 4));
}

INSTANTIATE_TEST_SUITE_P(Parts, PeerFiles, ::testing::ValuesIn(Cases()), Name);

}  // namespace
}  // namespace filestest
