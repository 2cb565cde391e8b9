// The link against the simulated programmer: the far side checks every frame.
#include "link/ProgrammerLink.h"
#include "tests/support/SecondOpener.h"
#include "tools/picsim/PicSim.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace pl = ProgrammerLink;

namespace {

class LinkSimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sim.Start());
    ASSERT_TRUE(pl::PortOpen(sim.SlavePath()));
  }
  void TearDown() override {
    pl::PortClose();
    EXPECT_EQ(sim.Violations(), std::vector<std::string>{});
    sim.Stop();
  }
  picsim::Simulator sim{"16f628a"};
};

TEST_F(LinkSimTest, RegisterCommandsRoundTrip) {
  uint8_t v = 0;
  ASSERT_TRUE(pl::RegWrite(0x25, 0x5A));
  ASSERT_TRUE(pl::RegRead(0x25, v));
  EXPECT_EQ(v, 0x5A);
  ASSERT_TRUE(pl::RegOr(0x25, 0x0F));
  ASSERT_TRUE(pl::RegRead(0x25, v));
  EXPECT_EQ(v, 0x5F);
  ASSERT_TRUE(pl::RegAnd(0x25, 0xF0));
  ASSERT_TRUE(pl::RegRead(0x25, v));
  EXPECT_EQ(v, 0x50);
  EXPECT_EQ(sim.Register(0x25), 0x50);
}

// Every value through write and read, every register through read: the simulator's
// strict frame checks (upper case, check digit, command byte) must never object.
TEST_F(LinkSimTest, EveryFrameIsAcceptedByTheProgrammer) {
  for (unsigned value = 0; value < 256; ++value) {
    uint8_t back = static_cast<uint8_t>(~value);
    ASSERT_TRUE(pl::RegWrite(0x22, static_cast<uint8_t>(value))) << value;
    ASSERT_TRUE(pl::RegRead(0x22, back)) << value;
    EXPECT_EQ(back, value);
  }
  for (unsigned reg = 0; reg < 256; ++reg) {
    uint8_t back = 0;
    EXPECT_TRUE(pl::RegRead(static_cast<uint8_t>(reg), back)) << reg;
    EXPECT_EQ(back, sim.Register(static_cast<uint8_t>(reg))) << reg;
  }
}

TEST_F(LinkSimTest, BlockReadArrivesAsHexBytesWithInvertedSum) {
  const uint16_t words[] = {0x2A05, 0x3FFF, 0x0000, 0x1234};
  for (uint16_t a = 0; a < 4; ++a) sim.SetProgramWord(a, words[a]);
  const PicDevices::DevSpecs dev = sim.Device();
  ASSERT_TRUE(pl::RegWrite(0x26, dev.Socket));
  ASSERT_TRUE(pl::RegWrite(0x24, dev.Flags));
  ASSERT_TRUE(pl::RegOr(0x20, 0x04));
  ASSERT_TRUE(pl::RegWrite(0x25, 4));
  ASSERT_TRUE(pl::RegOr(0x21, 0x20));
  std::vector<uint8_t> got;
  for (int i = 0; i < 9; ++i) {
    uint8_t b = 0;
    ASSERT_TRUE(pl::ReadHexByte(b)) << i;
    got.push_back(b);
  }
  uint8_t sum = 0;
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(got[2 * i] << 8 | got[2 * i + 1], words[i]) << i;
    sum = static_cast<uint8_t>(sum + got[2 * i] + got[2 * i + 1]);
  }
  EXPECT_EQ(got[8], static_cast<uint8_t>(~sum));
  ASSERT_TRUE(pl::RegOr(0x20, 0x02));
}

TEST_F(LinkSimTest, RefusedCommandIsAFailure) {
  sim.FailAck({picsim::CommandMatch::Kind::Write, 0x26});
  EXPECT_FALSE(pl::RegWrite(0x26, 0x01));
  EXPECT_TRUE(pl::RegWrite(0x26, 0x01));  // the fault fires once
}

TEST_F(LinkSimTest, GarbledOrShortReadRepliesFailAndLeaveTheValue) {
  sim.SetRegister(0x73, 0x01);
  uint8_t v = 0xEE;
  sim.GarbleReply({picsim::CommandMatch::Kind::Read, 0x73}, 1, 'Z');
  EXPECT_FALSE(pl::RegRead(0x73, v));
  EXPECT_EQ(v, 0xEE);
  sim.CutReply({picsim::CommandMatch::Kind::Read, 0x73}, 2);  // the low digit never comes
  EXPECT_FALSE(pl::RegRead(0x73, v));
  EXPECT_EQ(v, 0xEE);
  EXPECT_TRUE(pl::RegRead(0x73, v));
  EXPECT_EQ(v, 0x01);
}

namespace so = secondopener;

// While the link holds the port, nobody else gets in: not a copy of this program,
// not a program keeping the flock agreement, not a plain open (TIOCEXCL; root alone
// passes that by, so that case runs as nobody). Each gets in once the port is let go,
// by PortClose or by opening another port.
TEST_F(LinkSimTest, TheHeldPortRefusesEverySecondOpenerUntilItIsLetGo) {
  ASSERT_TRUE(so::OpenToAll(sim.SlavePath()));
  struct Opener {
    so::How how;
    bool unprivileged;
    int refused;
  };
  const Opener openers[] = {
      {so::How::LinkPortOpen, false, so::LinkRefused},
      {so::How::OpenAndFlock, false, ::geteuid() == 0 ? so::LockRefused : so::OpenRefused},
      {so::How::PlainOpen, true, so::OpenRefused},
      {so::How::LinkPortOpen, true, so::LinkRefused},
  };
  const auto expectAll = [&](bool held, const char* when) {
    for (std::size_t i = 0; i < std::size(openers); ++i)
      EXPECT_EQ(so::Try(sim.SlavePath(), openers[i].how, openers[i].unprivileged),
                held ? openers[i].refused : so::GotIn)
          << when << ", opener " << i;
  };
  expectAll(true, "held");
  // The refusals did not disturb the holder.
  uint8_t v = 0;
  ASSERT_TRUE(pl::RegWrite(0x25, 0x3C));
  ASSERT_TRUE(pl::RegRead(0x25, v));
  EXPECT_EQ(v, 0x3C);

  ASSERT_TRUE(pl::PortClose());
  expectAll(false, "after PortClose");

  // Opening again holds it again; opening another port lets the first one go.
  ASSERT_TRUE(pl::PortOpen(sim.SlavePath()));
  expectAll(true, "held again");
  picsim::Simulator other{"16f84"};
  ASSERT_TRUE(other.Start());
  ASSERT_TRUE(pl::PortOpen(other.SlavePath()));
  expectAll(false, "after opening another port");
  ASSERT_TRUE(so::OpenToAll(other.SlavePath()));
  EXPECT_EQ(so::Try(other.SlavePath(), so::How::LinkPortOpen, true), so::LinkRefused);
  pl::PortClose();
  other.Stop();
}

// A port another program already holds is not opened at all.
TEST_F(LinkSimTest, APortAnotherProgramHoldsIsNotOpened) {
  pl::PortClose();
  const int theirs = ::open(sim.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(theirs, 0);
  ASSERT_EQ(::flock(theirs, LOCK_EX | LOCK_NB), 0);
  EXPECT_FALSE(pl::PortOpen(sim.SlavePath()));
  EXPECT_EQ(pl::PortHandle, -1);
  ::close(theirs);
  EXPECT_TRUE(pl::PortOpen(sim.SlavePath()));
  EXPECT_GT(pl::PortHandle, 0);
}

// A terminal program that set exclusive mode and took no flock: the line is not
// opened, also by root, whom the kernel lets by, and the mode stays as that
// program set it once the link has given up.
TEST_F(LinkSimTest, ALineInExclusiveModeIsNotOpenedAndKeepsItsMode) {
  pl::PortClose();
  const int theirs = ::open(sim.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(theirs, 0);
  ASSERT_EQ(::ioctl(theirs, TIOCEXCL), 0);
  EXPECT_FALSE(pl::PortOpen(sim.SlavePath()));
  EXPECT_EQ(pl::PortHandle, -1);
  EXPECT_FALSE(pl::PortClose()) << "nothing of it is held";
  int exclusive = 0;
  ASSERT_EQ(::ioctl(theirs, TIOCGEXCL, &exclusive), 0);
  EXPECT_NE(exclusive, 0) << "their exclusive mode is kept";
  ASSERT_EQ(::ioctl(theirs, TIOCNXCL), 0);
  ::close(theirs);
  EXPECT_TRUE(pl::PortOpen(sim.SlavePath()));
  EXPECT_GT(pl::PortHandle, 0);
}

}  // namespace
