// The ID locations, the configuration word and the calibration word, reached
// from where power-on leaves the chip's counter, as the simulated chip holds them.
#include <string>
#include <vector>

#include "tests/picops/PicOpsFixture.h"

using namespace picops_test;
using namespace PicOps;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

class Locations : public PicOpsOnSim {
 protected:
  std::size_t CountLogged(LogEntry::Kind kind, uint8_t reg, int value) const {
    std::size_t n = 0;
    for (const LogEntry& e : sim.Log())
      if (e.kind == kind && e.reg == reg && e.value == value) ++n;
    return n;
  }
  uint16_t Blank() const { return toviku::CurDev.Core ? 0x3FFF : 0x0FFF; }
};

TEST_F(Locations, WriteIDCodePutsOneNibbleIntoEachLocation) {
  struct Case {
    const char* device;
    std::vector<uint16_t> programmed;
    std::size_t commands08;
    const char* waits;
  };
  const Case cases[] = {
      {"16f628", {0x0001, 0x0002, 0x0003, 0x0004}, 0, ""},  // a word programming per location
      {"16f876a/877a", {}, 1, "20"},                        // four loads, one programming command
      {"16f873a/874a", {}, 1, "20"},
      {"12c509/519", {0x0001, 0x0002, 0x0003, 0x0004}, 0, "25 25 25 25 25"},  // 401h on from the configuration word
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    Use(c.device);
    ASSERT_TRUE(WriteIDCode(0x1234));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(sim.IdWord(i), i + 1) << i;
    EXPECT_THAT(ProgrammedWords(), ElementsAreArray(c.programmed));
    EXPECT_EQ(CountLogged(LogEntry::Kind::Write, 0x27, 0x08), c.commands08);
    EXPECT_EQ(Waits(), c.waits);
    EXPECT_EQ(sim.ProgramWord(0x0000), Blank());
    EXPECT_EQ(sim.ConfigWord(), Blank());
    ASSERT_TRUE(PowerOff());
  }
}

TEST_F(Locations, ReadIDCodePacksTheLowNibbles) {
  for (const char* device : {"16f628a", "16c558", "12c508/518"}) {
    SCOPED_TRACE(device);
    Use(device);
    const uint16_t mask = Blank();
    const uint16_t ids[4] = {0x3FF1, 0x0002, 0x3FF3, 0x0004};
    for (int i = 0; i < 4; ++i) sim.SetIdWord(i, ids[i] & mask);
    sim.SetProgramWord(0x0000, 0x0005);  // address 0 must not be mistaken for the first ID
    uint16_t id = 0;
    ASSERT_TRUE(ReadIDCode(id));
    EXPECT_EQ(id, 0x1234);
    ASSERT_TRUE(PowerOff());
  }
}

TEST_F(Locations, ReadConfigWordMasksToTheCoreWidth) {
  struct Case {
    const char* device;
    uint16_t chip, onLine, result;
  };
  const Case cases[] = {
      {"12c508/518", 0x0FEA, 0xFFEA, 0x0FEA},  // family 4: read where power-on left the counter
      {"16f628a", 0x3F10, 0xFF10, 0x3F10},
      {"16f628a", 0x2F18, 0x2F18, 0x2F18},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.device) + " " + Hex4(c.onLine));
    Use(c.device);
    sim.SetConfigWord(c.chip);
    sim.SetProgramWord(0x0000, 0x0123);
    if (c.onLine != c.chip) ForgeOneWordReply(c.chip, c.onLine);
    uint16_t cfg = 0;
    ASSERT_TRUE(ReadConfigWord(cfg));
    EXPECT_EQ(cfg, c.result);
    EXPECT_EQ(SBBuf[0], c.onLine >> 8);  // the buffer keeps what came
    ASSERT_TRUE(PowerOff());
  }
}

TEST_F(Locations, WriteConfigWordKeepsTheChipsBandgapBitsOnRequest) {
  struct Case {
    const char* device;
    uint16_t bandgap, word;
    bool keep;
    uint16_t programmed, stored;
  };
  const Case cases[] = {
      // The chip's word reads 11FFh (bits 11-9 read 0 on this part): its bits 13-12 are 01.
      {"12f629/675", 0x1000, 0x3FFF, true, 0x1FFF, 0x11FF},
      {"12f629/675", 0x1000, 0x3FFF, false, 0x3FFF, 0x31FF},
      {"16f630/676", 0x2000, 0xC184, true, 0x2184, 0x2184},  // bits 15-14 become 0
      {"16f628a", 0x0000, 0x3F10, true, 0x3F10, 0x3F10},     // no band-gap bits: the word as given
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.device) + (c.keep ? " keeping" : ""));
    Use(c.device);
    sim.SetCalibration(0x3438, c.bandgap);
    ASSERT_TRUE(WriteConfigWord(c.word, c.keep));
    EXPECT_THAT(ProgrammedWords(), ElementsAre(c.programmed));
    EXPECT_EQ(sim.ConfigWord(), c.stored);
    ASSERT_TRUE(PowerOff());
  }
}

TEST_F(Locations, CalibrationWordAtTheLastProgramAddress) {
  struct Case {
    const char* device;
    uint16_t factory, written;
  };
  const Case cases[] = {
      {"12f629/675", 0x3438, 0x3480},
      {"12c508/518", 0x0C24, 0x0C20},  // family 4: the caller's increment first
      {"12ce673", 0x3410, 0x3400},     // EPROM: only clears bits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    Use(c.device);
    const bool familyFour = toviku::CurDev.Algo == 4;
    sim.SetCalibration(c.factory, 0x1000);
    uint16_t w = 0;
    ASSERT_TRUE(!familyFour || IncAddress());
    ASSERT_TRUE(ReadOscalWord(w));
    EXPECT_EQ(w, c.factory);
    ASSERT_TRUE(PowerOff());
    ASSERT_TRUE(PowerOn(toviku::CurDev.Socket, toviku::CurDev.Flags));
    ASSERT_TRUE(!familyFour || IncAddress());
    ASSERT_TRUE(WriteOscalWord(c.written));
    EXPECT_EQ(sim.ProgramWord(toviku::CurDev.PMLast), c.written);
    EXPECT_EQ(sim.ProgramWord(uint16_t(toviku::CurDev.PMLast - 1)), Blank());
    ASSERT_TRUE(PowerOff());
  }
}

TEST_F(Locations, FamilyFourReachesItsLocationsFromTheConfigurationWord) {
  Use("12c509/519");  // IDs at 400h right after program memory, configuration word at FFFh
  sim.SetConfigWord(0x0FE2);
  for (int i = 0; i < 4; ++i) sim.SetIdWord(i, uint16_t(0x0A0 + i));
  sim.SetProgramWord(0x0000, 0x0777);
  uint16_t cfg = 0, id = 0;
  ASSERT_TRUE(ReadConfigWord(cfg));
  EXPECT_EQ(cfg, 0x0FE2);
  EXPECT_EQ(Waits(), "");  // no positioning at all
  ASSERT_TRUE(PowerOff());
  ASSERT_TRUE(PowerOn(toviku::CurDev.Socket, toviku::CurDev.Flags));
  Clear();
  ASSERT_TRUE(ReadIDCode(id));
  EXPECT_EQ(id, 0x0123);
  EXPECT_EQ(Logged(), "25=00 20|80 20|80 20|80 20|80 25=01 20|80 25=04 2E=00 32=00 24&FE 21|20");
  EXPECT_EQ(sim.Counter(), 0x0404);  // the four IDs read, the counter past them
  ASSERT_TRUE(PowerOff());
}

TEST(MaskToCoreWidth, ByCoreOfTheCurrentDevice) {
  struct Case {
    uint8_t core;
    uint16_t in, out;
  };
  const Case cases[] = {
      {0, 0xFFFF, 0x0FFF}, {1, 0xFFFF, 0x3FFF}, {0, 0x1234, 0x0234}, {1, 0xC184, 0x0184}, {2, 0xFFFF, 0xFFFF},
  };
  const PicDevices::DevSpecs saved = toviku::CurDev;
  for (const Case& c : cases) {
    toviku::CurDev.Core = c.core;
    uint16_t w = c.in;
    MaskToCoreWidth(w);
    EXPECT_EQ(w, c.out) << int(c.core) << " " << Hex4(c.in);
  }
  toviku::CurDev = saved;
}

}  // namespace
