// Block reads into the images and block sends from them, against the simulated
// programmer: what arrives where, what a bad block leaves behind, the events
// handled between the bytes, and the send format as the programmer decodes it.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/services/Exceptions.h"
#include "tests/picops/PicOpsFixture.h"

using namespace picops_test;
using namespace PicOps;
namespace pl = ProgrammerLink;
using ::testing::ElementsAreArray;

namespace {

class Blocks : public PicOpsOnSim {
 protected:
  // Eight words whose 16 bytes and check byte are all non-zero.
  static uint16_t Word(unsigned i) { return uint16_t(0x1122 + 0x0101 * i); }
  void LoadChipWords() {
    for (unsigned i = 0; i < 8; ++i) sim.SetProgramWord(uint16_t(i), Word(i));
  }
  // The bytes of a block of Word(0..7) as they fill SBBuf, check byte last.
  static std::array<uint8_t, kSBBufSize> ExpectedBuffer() {
    std::array<uint8_t, kSBBufSize> b{};
    uint8_t sum = 0;
    for (unsigned i = 0; i < 8; ++i) {
      b[2 * i] = uint8_t(Word(i) >> 8);
      b[2 * i + 1] = uint8_t(Word(i));
      sum = uint8_t(sum + b[2 * i] + b[2 * i + 1]);
    }
    b[16] = uint8_t(~sum);
    return b;
  }
  // Starts the write stream, memory chosen by 24h bit 0.
  static bool StartWriteStream(bool data) {
    return (!data || pl::RegOr(0x24, 0x01)) && pl::RegWrite(0x71, 0x00) && pl::RegWrite(0x21, 0x10);
  }
  // A block's receipt and completion.
  static void ExpectBlockAcknowledged() {
    for (const char* what : {"receipt", "completion"}) {
      uint8_t b = 0;
      EXPECT_TRUE(pl::PortReadByte(b)) << what;
      EXPECT_EQ(b, picsim::kAck) << what;
    }
  }
  std::vector<LogEntry> BlocksLogged() const {
    std::vector<LogEntry> out;
    for (const LogEntry& e : sim.Log())
      if (e.kind == LogEntry::Kind::Block) out.push_back(e);
    return out;
  }
};

TEST_F(Blocks, EightWordReadFillsEightCellsFromTheStartAddress) {
  Use("16f628a");
  LoadChipWords();
  ASSERT_TRUE(PrepareProgMemRead(8));
  const std::size_t passes = ws.ProcessCount();
  ASSERT_TRUE(ReadProgMemBlock(0x0105, 8));  // the image address is the caller's; the chip's counter stood on 0
  // 17 byte values, one event pass after each ...
  EXPECT_EQ(ws.ProcessCount() - passes, 17u);
  EXPECT_EQ(SBBuf, ExpectedBuffer());
  for (unsigned i = 0; i < 8; ++i) EXPECT_EQ(ProgCell(0x0105 + i), Hex4(Word(i))) << i;
  EXPECT_EQ(ProgCell(0x0104), "3FFF");
  EXPECT_EQ(ProgCell(0x010D), "3FFF");
  // ... and nothing left of the 34 characters: the next command is answered at once.
  uint16_t w = 0;
  EXPECT_TRUE(ReadWord(w));
  EXPECT_EQ(sim.Counter(), 0x0008);
}

TEST_F(Blocks, WorkRunsAfterEveryByteValue) {
  Use("16f628a");
  LoadChipWords();
  ASSERT_TRUE(PrepareProgMemRead(8));
  SBBuf.fill(0);
  // One posted action is delivered per event pass: each sees the buffer as it stood then.
  std::vector<std::array<uint8_t, kSBBufSize>> seen;
  for (int i = 0; i < 17; ++i) ws.Post([&] { seen.push_back(SBBuf); });
  ASSERT_TRUE(ReceiveBlock(8));
  const auto full = ExpectedBuffer();
  ASSERT_EQ(seen.size(), 17u);
  for (std::size_t k = 0; k < seen.size(); ++k) {
    std::array<uint8_t, kSBBufSize> upToK{};
    for (std::size_t i = 0; i <= k; ++i) upToK[i] = full[i];
    EXPECT_EQ(seen[k], upToK) << "pass after byte " << k;
  }
}

TEST_F(Blocks, AFailedBlockChangesNoCell) {
  struct Case {
    const char* what;
    std::function<void(picsim::Simulator&)> fault;
    bool lineLeftClean;  // the whole block was taken before the check failed
  };
  const CommandMatch blockRead{CommandMatch::Kind::Or, 0x21, 0x20};
  const Case cases[] = {
      {"check byte off by one", [&](auto& s) { s.BadBlockCheck(blockRead); }, true},
      {"line falls silent after 10 of 34 digits", [&](auto& s) { s.CutReply(blockRead, 1 + 10); }, true},
      {"a digit that is not hexadecimal", [&](auto& s) { s.GarbleReply(blockRead, 7, 'G'); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (bool data : {false, true}) {
      SCOPED_TRACE(data ? "data" : "program");
      Use("16f628a");
      LoadChipWords();
      for (unsigned a = 0; a < 8; ++a) sim.SetDataByte(uint16_t(a), uint8_t(0x40 + a));
      const auto progBefore = Snapshot(ProgGrid());
      const auto dataBefore = Snapshot(DataGrid());
      ASSERT_TRUE(data ? PrepareDataMemRead(8) : PrepareProgMemRead(8));
      c.fault(sim);
      EXPECT_FALSE(data ? ReadDataMemBlock(0x0000, 8) : ReadProgMemBlock(0x0000, 8));
      EXPECT_EQ(Snapshot(ProgGrid()), progBefore);
      EXPECT_EQ(Snapshot(DataGrid()), dataBefore);
      if (c.lineLeftClean) {
        uint16_t w = 0;
        EXPECT_TRUE(ReadWord(w));
      } else {
        EXPECT_FALSE(Drain().empty());  // the rest of the block is still on the line
      }
      ASSERT_TRUE(PowerOff());
    }
  }
}

TEST_F(Blocks, DataReadTakesTheLowByteOfEachWord) {
  Use("16f876a/877a");
  for (unsigned a = 0; a < 8; ++a) sim.SetDataByte(uint16_t(0x80 + a), uint8_t(0x12 + 0x11 * a));
  ASSERT_TRUE(SkipAddresses(0x80));
  ASSERT_TRUE(PrepareDataMemRead(8));
  ASSERT_TRUE(ReadDataMemBlock(0x80, 8));
  EXPECT_EQ(DataCell(0x80), "12");  // the word 0012h
  for (unsigned i = 0; i < 8; ++i) {
    EXPECT_EQ(SBBuf[2 * i], 0x00);
    EXPECT_EQ(DataCell(0x80 + i), Hex2(0x12 + 0x11 * i)) << i;
  }
  EXPECT_EQ(DataCell(0x7F), "FF");
  EXPECT_EQ(DataCell(0x88), "FF");
  for (unsigned a = 0; a < 256; a += 16) EXPECT_EQ(ProgCell(a), "3FFF");
}

TEST_F(Blocks, ProgramWordsAreStoredAsTheyCameEvenOnATwelveBitPart) {
  Use("12c508/518");
  ASSERT_TRUE(IncAddress());  // off the configuration word to address 0
  sim.SetProgramWord(0x0000, 0x0FFF);
  ForgeOneWordReply(0x0FFF, 0x3FFF);
  ASSERT_TRUE(PrepareProgMemRead(1));
  ASSERT_TRUE(ReadProgMemBlock(0x0000, 1));
  EXPECT_EQ(ProgCell(0x0000), "3FFF");
}

TEST_F(Blocks, ACountAboveTheBufferFailsBeforeAnythingIsSent) {
  Use("16f628a");
  LoadChipWords();
  SBBuf.fill(0x5A);
  const auto image = Snapshot(ProgGrid());
  const std::size_t passes = ws.ProcessCount();
  for (uint16_t n : {uint16_t(9), uint16_t(255), uint16_t(0xFFFF)}) {
    SCOPED_TRACE(n);
    EXPECT_FALSE(ReceiveBlock(n));
    EXPECT_FALSE(ReadProgMemBlock(0x0000, n));
    EXPECT_FALSE(ReadDataMemBlock(0x0000, n));
  }
  EXPECT_EQ(Logged(), "");
  EXPECT_EQ(ws.ProcessCount(), passes);
  std::array<uint8_t, kSBBufSize> untouched{};
  untouched.fill(0x5A);
  EXPECT_EQ(SBBuf, untouched);
  EXPECT_EQ(Snapshot(ProgGrid()), image);
  // The line is still in step: the largest block the buffer holds reads as usual.
  ASSERT_TRUE(PrepareProgMemRead(8));
  EXPECT_TRUE(ReceiveBlock(8));
  EXPECT_EQ(SBBuf, ExpectedBuffer());
}

TEST_F(Blocks, ABlockReachingPastTheImageFailsBeforeAnythingIsSent) {
  struct Case {
    bool data;
    uint16_t start, n;
    bool fits;
  };
  // The program image ends at 1FFFh, the data image at FFh.
  const Case cases[] = {
      {false, 0x1FF8, 8, true},  {false, 0x1FF9, 8, false}, {false, 0x1FFF, 1, true}, {false, 0x2000, 1, false},
      {false, 0xFFFF, 2, false}, {true, 0x00F8, 8, true},   {true, 0x00F9, 8, false}, {true, 0x0100, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.data ? "data " : "program ") << Hex4(c.start) << " + " << c.n);
    Use("16f876a/877a");
    const auto prog = Snapshot(ProgGrid());
    const auto data = Snapshot(DataGrid());
    ASSERT_TRUE(c.data ? PrepareDataMemRead(uint8_t(c.n)) : PrepareProgMemRead(uint8_t(c.n)));
    Clear();
    const bool ok = c.data ? ReadDataMemBlock(c.start, c.n) : ReadProgMemBlock(c.start, c.n);
    EXPECT_EQ(ok, c.fits);
    if (c.fits) {
      EXPECT_EQ(Logged(), "21|20");
      EXPECT_EQ(c.data ? DataCell(c.start) : ProgCell(c.start), c.data ? "FF" : "3FFF");
    } else {
      EXPECT_EQ(Logged(), "");  // no block was asked for, so none is left on the line
      EXPECT_EQ(Snapshot(ProgGrid()), prog);
      EXPECT_EQ(Snapshot(DataGrid()), data);
    }
    ASSERT_TRUE(PowerOff());
  }
}

// The programmer decodes each item's digits low digit first and checks the count
// digit, the check digits (low first, of the inverted sum) and the closing CAh;
// a block that reaches its log with these words and no violation was sent as the
// characters named.
TEST_F(Blocks, BlockSendFormatAsTheProgrammerDecodesIt) {
  struct Case {
    const char* what;
    bool data;
    std::vector<std::string> cells;
    std::vector<uint16_t> words;
  };
  const Case cases[] = {
      {"2A05 as 5 0 A 2, 1, 0 D, CAh", false, {"2A05"}, {0x2A05}},
      {"eight 3FFF as 8 x F F F 3, 8, F 0, CAh", false, std::vector<std::string>(8, "3FFF"),
       std::vector<uint16_t>(8, 0x3FFF)},
      {"cells from a HEX file keep lower case; digits go out upper case", false, {"2a05", "00ff"}, {0x2A05, 0x00FF}},
      {"data 7F as F 7 0 0, 1, 0 8, CAh", true, {"7F"}, {0x007F}},
      {"data: only the cell's low byte, the high byte always 00h", true, {"A57F", "3C"}, {0x007F, 0x003C}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Use("16f628a");
    for (std::size_t i = 0; i < c.cells.size(); ++i) {
      if (c.data)
        SetDataCell(0x10 + i, c.cells[i]);
      else
        SetProgCell(0x10 + i, c.cells[i]);
    }
    ASSERT_TRUE(StartWriteStream(c.data));
    Clear();
    const auto n = uint16_t(c.cells.size());
    ASSERT_TRUE(c.data ? SendDataMemBlock(0x10, n) : SendProgMemBlock(0x10, n));
    ExpectBlockAcknowledged();
    const auto blocks = BlocksLogged();
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_THAT(blocks[0].words, ElementsAreArray(c.words));
    for (std::size_t i = 0; i < c.words.size(); ++i) {
      if (c.data)
        EXPECT_EQ(sim.DataByte(uint16_t(i)), c.words[i]);
      else
        EXPECT_EQ(sim.ProgramWord(uint16_t(i)), c.words[i]);
    }
    ASSERT_TRUE(PowerOff());
  }
}

TEST_F(Blocks, ANonHexCellRaisesTheConversionErrorAfterTheItemsBeforeIt) {
  struct Case {
    bool data;
    std::vector<std::string> cells;  // the last one does not convert
    const char* message;
    std::vector<uint16_t> sentBefore;
  };
  const Case cases[] = {
      {false,
       {"1234", "0042", "2G05"},
       "Program memory address 0022h: \"2G05\" is not a hexadecimal number",
       {0x1234, 0x0042}},
      {true, {"5A", "XY"}, "Data memory address 21h: \"XY\" is not a hexadecimal number", {0x005A}},
      {false, {""}, "Program memory address 0020h: \"\" is not a hexadecimal number", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    Use("16f628a");
    for (std::size_t i = 0; i < c.cells.size(); ++i) {
      if (c.data)
        SetDataCell(0x20 + i, c.cells[i]);
      else
        SetProgCell(0x20 + i, c.cells[i]);
    }
    ASSERT_TRUE(StartWriteStream(c.data));
    Clear();
    const auto n = uint16_t(c.cells.size());
    try {
      c.data ? SendDataMemBlock(0x20, n) : SendProgMemBlock(0x20, n);
      ADD_FAILURE() << "no conversion error";
    } catch (const platform::EConvertError& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
    // Close the block by hand over what went out: the programmer then logs just those items.
    if (!c.sentBefore.empty()) {
      uint8_t sum = 0;
      for (uint16_t w : c.sentBefore) sum = uint8_t(sum + (w & 0xFF) + (w >> 8));
      ASSERT_TRUE(pl::SendHexDigit(uint8_t(c.sentBefore.size()), false));
      ASSERT_TRUE(pl::SendHexByteLowFirst(uint8_t(~sum)));
      ASSERT_TRUE(pl::PortWriteByte(0xCA));
      ExpectBlockAcknowledged();
      const auto blocks = BlocksLogged();
      ASSERT_EQ(blocks.size(), 1u);
      EXPECT_THAT(blocks[0].words, ElementsAreArray(c.sentBefore));
    } else {
      EXPECT_THAT(BlocksLogged(), ::testing::IsEmpty());
      EXPECT_EQ(Drain(), "");
    }
    ASSERT_TRUE(PowerOff());
  }
}

}  // namespace
