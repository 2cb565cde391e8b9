/*
 * Checks the ProgrammerLink serial functions against a PtyPeer, byte by byte. LinkTest opens the
 * link on a fresh pty in SetUp. Each test queues the programmer's replies with Reply before
 * calling the link, then uses Take or Drain to collect what the link wrote on the master side. The
 * link keeps one global descriptor, PortHandle, that every test shares, so each test starts from
 * ClosePort and some tests set the handle directly. Other groups check the termios settings the
 * open sets and puts back, how a path or login name is cut, and how open and close treat
 * descriptors.
 */
#include "link/ProgrammerLink.h"
#include "tests/link/LineSettings.h"
#include "tests/link/PtyPeer.h"
#include "tests/services/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

namespace pl = ProgrammerLink;
using namespace std::chrono_literals;

namespace {

// Every test starts from a closed port.
void ClosePort() {
  // A handle of 0 counts as not open, as the closed-port test shows, so only positive handles go
  // through PortClose.
  if (pl::PortHandle > 0) pl::PortClose();
  // Set to -1 unconditionally so a test that left 0 or a stale number behind cannot reach the next
  // test.
  pl::PortHandle = -1;
}

class LinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClosePort();
    // peer is constructed before SetUp runs, so its slave path already exists here.
    ASSERT_TRUE(pl::PortOpen(peer.SlavePath()));
    ASSERT_GT(pl::PortHandle, 0);
  }
  void TearDown() override { ClosePort(); }
  PtyPeer peer;
};

enum class Kind { Read, Write, Or, And };

// Maps a Kind to the matching link call so one loop can drive all four commands. readBack is
// written only by RegRead. The final return covers an out-of-range Kind value.
bool Command(Kind kind, uint8_t reg, uint8_t value, uint8_t& readBack) {
  switch (kind) {
    case Kind::Read:
      return pl::RegRead(reg, readBack);
    case Kind::Write:
      return pl::RegWrite(reg, value);
    case Kind::Or:
      return pl::RegOr(reg, value);
    case Kind::And:
      return pl::RegAnd(reg, value);
  }
  return false;
}

struct FrameCase {
  Kind kind;
  uint8_t reg, value;
  std::string wire;  // characters the link must send, command byte last
};

TEST_F(LinkTest, FramesCarryDigitsCheckDigitAndCommandByte) {
  // Each wire string is the register's two digits, the value's two digits for non-reads, then the
  // check digit, then the command byte. For Write 0x26,0x01 the nibbles 2+6+0+1 give 9, so the
  // frame is "26019J". For Read 0x73, 7+3 = 10 gives 'A'.
  const FrameCase cases[] = {
      {Kind::Write, 0x26, 0x01, "26019J"}, {Kind::Or, 0x20, 0x80, "2080A\x9A"},
      {Kind::And, 0x24, 0xFE, "24FE3j"},  // nibble sum 23 = 17h: only its low digit goes out
      {Kind::Read, 0x73, 0, "73Ae"},       {Kind::Write, 0xFF, 0xFF, "FFFFCJ"},  // nibble sum 60 = 3Ch
      {Kind::Read, 0x22, 0, "224e"},       {Kind::Read, 0xFF, 0, "FFEe"},
      {Kind::Read, 0x00, 0, "000e"},       {Kind::Write, 0x00, 0x00, "00000J"},
      {Kind::Or, 0x0A, 0x5B, "0A5BA\x9A"}, {Kind::And, 0x12, 0x34, "1234Aj"},
      {Kind::Write, 0xC3, 0xD4, "C3D40J"},  // 12+3+13+4 = 32 = 20h
  };
  for (const FrameCase& c : cases) {
    SCOPED_TRACE(c.wire);
    // A read needs the 0x06 acknowledgement and two value digits; the other commands need the
    // acknowledgement alone.
    peer.Reply(c.kind == Kind::Read ? std::string("\x06"
                                                  "5A")
                                    : std::string("\x06"));
    uint8_t value = 0;
    EXPECT_TRUE(Command(c.kind, c.reg, c.value, value));
    // Taking exactly the wire length and then draining to empty proves the frame is neither short
    // nor followed by extra bytes.
    EXPECT_EQ(peer.Take(c.wire.size()), c.wire);
    if (c.kind == Kind::Read) {
      EXPECT_EQ(value, 0x5A);
    }
    EXPECT_EQ(peer.Drain(), "");
  }
}

struct DigitCase {
  std::string digits;
  bool ok;
  uint8_t value;
};

// The same two-digit reading serves RegRead's value and every block-read byte.
const DigitCase kDigitCases[] = {
    {"3F", true, 0x3F}, {"3f", true, 0x3F}, {"aB", true, 0xAB},     {"00", true, 0x00},
    {"ff", true, 0xFF}, {"Z1", false, 0},   {"1Z", false, 0},       {"G0", false, 0},
    {" 1", false, 0},   {"0x", false, 0},   {"\x06\x06", false, 0},
};

// RegRead and ReadHexByte share kDigitCases. The entry "\x06\x06" shows that a second
// acknowledgement byte is not taken as a digit.
TEST_F(LinkTest, RegReadConvertsReplyDigitsOfEitherCase) {
  for (const DigitCase& c : kDigitCases) {
    SCOPED_TRACE(c.digits);
    peer.Reply("\x06" + c.digits);
    uint8_t value = 0xA5;
    EXPECT_EQ(pl::RegRead(0x22, value), c.ok);
    EXPECT_EQ(value, c.ok ? c.value : 0xA5);  // untouched on failure
    // The request frame goes out whatever the reply was: 2+2 = 4 gives "224e".
    EXPECT_EQ(peer.Take(4), "224e");
  }
}

TEST_F(LinkTest, ReadHexByteConvertsTwoDigitsHighFirst) {
  for (const DigitCase& c : kDigitCases) {
    SCOPED_TRACE(c.digits);
    peer.Reply(c.digits);
    uint8_t value = 0xA5;
    EXPECT_EQ(pl::ReadHexByte(value), c.ok);
    EXPECT_EQ(value, c.ok ? c.value : 0xA5);
  }
  EXPECT_EQ(peer.Drain(), "");  // reading sends nothing
}

TEST_F(LinkTest, ReadWithoutAcknowledgementLeavesItsDigitsQueued) {
  // Each byte differs from 0x06, either as the character '6' or with its high bit set, so only an
  // exact 0x06 may pass.
  for (const char ack : {'\x15', '\x00', '\x07', '6', '\x86'}) {
    SCOPED_TRACE(static_cast<int>(static_cast<uint8_t>(ack)));
    peer.Reply(std::string(1, ack) + "3F");
    uint8_t value = 0x11;
    EXPECT_FALSE(pl::RegRead(0x73, value));
    EXPECT_EQ(value, 0x11);
    EXPECT_EQ(peer.Take(4), "73Ae");
    uint8_t b = 0;
    // The two digits after a refused acknowledgement were not consumed, so the next single-byte
    // read gets them in order.
    ASSERT_TRUE(pl::PortReadByte(b));
    EXPECT_EQ(b, '3');
    ASSERT_TRUE(pl::PortReadByte(b));
    EXPECT_EQ(b, 'F');
  }
}

TEST_F(LinkTest, ValueCommandsAcceptOnlyAcknowledgement06) {
  for (const Kind kind : {Kind::Write, Kind::Or, Kind::And}) {
    for (const char ack : {'\x15', '\x00', '\x07', '6', '\x86'}) {
      peer.Reply(std::string(1, ack));
      uint8_t unused = 0;
      EXPECT_FALSE(Command(kind, 0x20, 0x04, unused)) << static_cast<int>(kind) << " ack " << int(ack);
      // Every value command frame is six characters long, whether or not it is accepted.
      EXPECT_EQ(peer.Take(6).size(), 6u);
    }
    // After an accepted command nothing more is read: what follows stays queued.
    peer.Reply(
        "\x06"
        "X");
    uint8_t unused = 0;
    EXPECT_TRUE(Command(kind, 0x20, 0x04, unused));
    peer.Take(6);
    uint8_t b = 0;
    ASSERT_TRUE(pl::PortReadByte(b));
    EXPECT_EQ(b, 'X');
  }
}

TEST_F(LinkTest, LateReplyIsTakenByTheNextRead) {
  // The value's second digit misses the 0.2 s window: the read fails, value untouched.
  peer.Reply(
      "\x06"
      "3");
  uint8_t value = 0x77;
  EXPECT_FALSE(pl::RegRead(0x22, value));
  EXPECT_EQ(value, 0x77);
  // The first read took the acknowledgement and '3' and then timed out. The late 'F' stays queued
  // for whoever reads next.
  peer.Reply("F");
  uint8_t b = 0;
  ASSERT_TRUE(pl::PortReadByte(b));
  EXPECT_EQ(b, 'F');

  // An acknowledgement that comes after the time-out answers the next command instead.
  EXPECT_FALSE(pl::RegWrite(0x26, 0x01));
  // This acknowledgement arrives only after the failed write has given up, so the retry below
  // consumes it.
  peer.Reply("\x06");
  EXPECT_TRUE(pl::RegWrite(0x26, 0x01));
  // The wire holds the read frame and both write frames, which shows the failed write had still
  // sent its bytes.
  EXPECT_EQ(peer.Take(16), "224e26019J26019J");
}

TEST_F(LinkTest, ReadTimesOutAfterAboutOneVtime) {
  uint8_t b = 0x42;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(pl::PortReadByte(b));
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(b, 0x42);
  // VTIME is 2 tenths of a second, 200 ms. The bounds leave room for scheduling delays both ways.
  EXPECT_GE(waited, 150ms);
  EXPECT_LE(waited, 1000ms);
}

void IgnoreSignal(int) {}

TEST_F(LinkTest, ReadInterruptedBySignalKeepsWaitingForTheByte) {
  struct sigaction act {
  }, old{};
  act.sa_handler = IgnoreSignal;
  sigemptyset(&act.sa_mask);
  // Without SA_RESTART the read returns EINTR at 30 ms. PortReadByte must go back to reading, or
  // it would fail before the byte arrives at about 90 ms.
  act.sa_flags = 0;  // no SA_RESTART: read() comes back with EINTR
  ASSERT_EQ(sigaction(SIGUSR1, &act, &old), 0);
  const pthread_t reader = pthread_self();
  std::thread helper([&] {
    std::this_thread::sleep_for(30ms);
    pthread_kill(reader, SIGUSR1);
    std::this_thread::sleep_for(60ms);
    peer.Reply("\x06");
  });
  uint8_t b = 0;
  const bool ok = pl::PortReadByte(b);
  // The helper is joined before the old handler is restored, so SIGUSR1 cannot arrive under its
  // default action, which ends the process.
  helper.join();
  sigaction(SIGUSR1, &old, nullptr);
  EXPECT_TRUE(ok);
  EXPECT_EQ(b, 0x06);
}

TEST_F(LinkTest, HexSendsUseUpperCaseDigits) {
  struct Case {
    std::function<bool()> send;
    std::string wire;
  } const cases[] = {
      {[] { return pl::SendHexByteLowFirst(0x05); }, "50"}, {[] { return pl::SendHexByteLowFirst(0x3A); }, "A3"},
      {[] { return pl::SendHexByteLowFirst(0xFE); }, "EF"}, {[] { return pl::SendHexDigit(0x1A, false); }, "A"},
      {[] { return pl::SendHexDigit(0x1A, true); }, "1"},   {[] { return pl::SendHexDigit(0x0C, false); }, "C"},
      {[] { return pl::SendHexDigit(0x0C, true); }, "0"},   {[] { return pl::PortWriteByte(0xCA); }, "\xCA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wire);
    EXPECT_TRUE(c.send());
    EXPECT_EQ(peer.Take(c.wire.size()), c.wire);
    EXPECT_EQ(peer.Drain(), "");
  }
}

TEST_F(LinkTest, PortIsRawAt9600EightNoneOne) {
  termios tio{};
  // The settings belong to the terminal, not to a descriptor, so the peer's own slave descriptor
  // sees what the link set.
  ASSERT_EQ(tcgetattr(peer.SlaveFd(), &tio), 0);
  EXPECT_EQ(cfgetispeed(&tio), static_cast<speed_t>(B9600));
  EXPECT_EQ(cfgetospeed(&tio), static_cast<speed_t>(B9600));
  EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_TRUE(tio.c_cflag & CLOCAL);
  EXPECT_TRUE(tio.c_cflag & CREAD);
  EXPECT_FALSE(tio.c_cflag & PARENB);
  EXPECT_FALSE(tio.c_cflag & CSTOPB);
  EXPECT_FALSE(tio.c_lflag & (ISIG | ICANON | ECHO | ECHOE));
  EXPECT_FALSE(tio.c_oflag & OPOST);
  EXPECT_EQ(tio.c_cc[VMIN], 0);
  EXPECT_EQ(tio.c_cc[VTIME], 2);
  // Blocking from now on: the time-out comes from VTIME, not from O_NONBLOCK.
  EXPECT_FALSE(fcntl(pl::PortHandle, F_GETFL) & O_NONBLOCK);
}

// Settings the link must not touch survive the open; the ones it owns are overwritten.
TEST(LinkSettings, OnlyTheListedTerminalBitsChange) {
  ClosePort();
  PtyPeer peer;
  termios before{};
  ASSERT_EQ(tcgetattr(peer.SlaveFd(), &before), 0);
  // Every field is set away from the link's values, so a bit the link wrongly keeps or wrongly
  // clears shows up as a difference.
  before.c_iflag = IXON | IXOFF | ICRNL | INLCR | ISTRIP;
  before.c_cflag = (before.c_cflag & ~CSIZE) | CS7 | PARENB | PARODD | CSTOPB | HUPCL;
  before.c_cflag &= ~(CLOCAL | CREAD);
  before.c_lflag = ISIG | ICANON | ECHO | ECHOE | ECHOK | IEXTEN;
  before.c_oflag = OPOST | ONLCR;
  before.c_cc[VMIN] = 5;
  before.c_cc[VTIME] = 9;
  cfsetispeed(&before, B19200);
  cfsetospeed(&before, B19200);
  ASSERT_EQ(tcsetattr(peer.SlaveFd(), TCSANOW, &before), 0);
  // Read back because the pty may drop some requested bits, and the comparison must use what it
  // really holds.
  ASSERT_EQ(tcgetattr(peer.SlaveFd(), &before), 0);  // what the pty really kept

  ASSERT_TRUE(pl::PortOpen(peer.SlavePath()));
  termios after{};
  ASSERT_EQ(tcgetattr(peer.SlaveFd(), &after), 0);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  // CBAUD is masked out here because the speed is checked separately and is meant to change.
  EXPECT_EQ(after.c_cflag & ~(CSIZE | PARENB | CSTOPB | CLOCAL | CREAD | CBAUD),
            before.c_cflag & ~(CSIZE | PARENB | CSTOPB | CLOCAL | CREAD | CBAUD));
  EXPECT_EQ(after.c_cflag & (CSIZE | PARENB | CSTOPB | CLOCAL | CREAD), static_cast<tcflag_t>(CS8 | CLOCAL | CREAD));
  EXPECT_EQ(cfgetospeed(&after), static_cast<speed_t>(B9600));
  // Only the four listed local flags are cleared; ECHOK and IEXTEN must survive.
  EXPECT_EQ(after.c_lflag, before.c_lflag & ~static_cast<tcflag_t>(ISIG | ICANON | ECHO | ECHOE));
  EXPECT_EQ(after.c_oflag, before.c_oflag & ~static_cast<tcflag_t>(OPOST));
  EXPECT_EQ(after.c_cc[VMIN], 0);
  EXPECT_EQ(after.c_cc[VTIME], 2);
  EXPECT_EQ(after.c_cc[VINTR], before.c_cc[VINTR]);
  ClosePort();
}

// Whatever lets the port go puts the line's settings back as the open found them,
// so a terminal opened by mistake is not left raw.
TEST(LinkSettings, LettingThePortGoPutsTheLineBackAsItWas) {
  using linesettings::Describe;
  struct Way {
    const char* name;
    std::function<void(PtyPeer& other)> letGo;
  };
  const Way ways[] = {
      {"PortClose", [](PtyPeer&) { EXPECT_TRUE(pl::PortClose()); }},
      {"another port opened", [](PtyPeer& other) { EXPECT_TRUE(pl::PortOpen(other.SlavePath())); }},
      {"a failed open", [](PtyPeer&) { EXPECT_FALSE(pl::PortOpen("/nonexistent/tovik-no-such-tty")); }},
      {"an end signal",
       [](PtyPeer&) {
         // This is called the way the end-of-program signal path would call it. Resetting the
         // handle stands for the process ending, so ClosePort below does not close the port a
         // second time.
         pl::PortLetGoOnSignal();
         pl::PortHandle = -1;  // the program ends there
       }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    ClosePort();
    // other is used only by the way that opens a second port.
    PtyPeer peer, other;
    const termios before = linesettings::SetLikeATerminal(peer.SlavePath());

    ASSERT_TRUE(pl::PortOpen(peer.SlavePath()));
    termios held{};
    ASSERT_EQ(tcgetattr(peer.SlaveFd(), &held), 0);
    // If the open had changed nothing, the restore check below would pass trivially.
    ASSERT_NE(Describe(held), Describe(before)) << "the open changed the line";
    way.letGo(other);
    termios after{};
    ASSERT_EQ(tcgetattr(peer.SlaveFd(), &after), 0);
    EXPECT_EQ(Describe(after), Describe(before));
    ClosePort();
  }
}

// F_GETFD fails with EBADF on a closed descriptor, so -1 means the number is free.
bool IsOpenDescriptor(int fd) { return fcntl(fd, F_GETFD) != -1; }

TEST(LinkPort, BadPathFailsThenGoodPathOpens) {
  ClosePort();
  PtyPeer peer;
  EXPECT_FALSE(pl::PortOpen("/nonexistent/tovik-no-such-tty"));
  EXPECT_EQ(pl::PortHandle, -1);
  // An empty path fails like a missing one and leaves no handle behind.
  EXPECT_FALSE(pl::PortOpen(""));
  EXPECT_EQ(pl::PortHandle, -1);
  EXPECT_TRUE(pl::PortOpen(peer.SlavePath()));
  EXPECT_GT(pl::PortHandle, 0);
  EXPECT_TRUE(IsOpenDescriptor(pl::PortHandle));
  ClosePort();
}

TEST(LinkPort, FailedOpenClosesThePreviousDescriptor) {
  ClosePort();
  PtyPeer peer;
  ASSERT_TRUE(pl::PortOpen(peer.SlavePath()));
  const int old = pl::PortHandle;
  EXPECT_FALSE(pl::PortOpen("/nonexistent/tovik-no-such-tty"));
  EXPECT_EQ(pl::PortHandle, -1);
  EXPECT_FALSE(IsOpenDescriptor(old));
}

TEST(LinkPort, OpenWhileOpenClosesTheOldDescriptor) {
  ClosePort();
  PtyPeer peer, other;
  ASSERT_TRUE(pl::PortOpen(peer.SlavePath()));
  const int old = pl::PortHandle;
  ASSERT_TRUE(pl::PortOpen(other.SlavePath()));
  const int fresh = pl::PortHandle;
  ASSERT_GT(fresh, 0);
  // Same number again proves the old one was released first; a different number must leave it closed.
  if (fresh != old) {
    EXPECT_FALSE(IsOpenDescriptor(old));
  }
  ASSERT_TRUE(pl::PortWriteByte('Q'));
  // After the reopen, writes reach only the second pty and nothing reaches the first.
  EXPECT_EQ(other.Take(1), "Q");
  EXPECT_EQ(peer.Drain(), "");
  ClosePort();
}

TEST(LinkPort, CloseTwiceIsTrueThenFalse) {
  ClosePort();
  PtyPeer peer;
  ASSERT_TRUE(pl::PortOpen(peer.SlavePath()));
  const int fd = pl::PortHandle;
  EXPECT_TRUE(pl::PortClose());
  EXPECT_EQ(pl::PortHandle, -1);
  EXPECT_FALSE(IsOpenDescriptor(fd));
  EXPECT_FALSE(pl::PortClose());
  EXPECT_EQ(pl::PortHandle, -1);
}

TEST(LinkPort, ClosedPortSendsNothingAndFailsEveryOperation) {
  ClosePort();
  PtyPeer peer;
  ASSERT_TRUE(pl::PortOpen(peer.SlavePath()));
  ASSERT_TRUE(pl::PortClose());
  peer.Reply(
      "\x06"
      "12");                              // a reply that must not be read by anything
  // The reply is already queued, so any read that wrongly went through on handle -1 or 0 would
  // succeed and be caught.
  for (const int32_t handle : {-1, 0}) {  // after a close, and the state at program start
    SCOPED_TRACE(handle);
    pl::PortHandle = handle;
    uint8_t b = 0x5C;
    EXPECT_FALSE(pl::PortWriteByte('A'));
    EXPECT_FALSE(pl::PortReadByte(b));
    EXPECT_FALSE(pl::ReadHexByte(b));
    EXPECT_FALSE(pl::RegRead(0x73, b));
    // The failed reads leave the caller's byte untouched.
    EXPECT_EQ(b, 0x5C);
    EXPECT_FALSE(pl::RegWrite(0x26, 0x01));
    EXPECT_FALSE(pl::RegOr(0x20, 0x80));
    EXPECT_FALSE(pl::RegAnd(0x24, 0xFE));
    EXPECT_FALSE(pl::SendHexByteLowFirst(0x05));
    EXPECT_FALSE(pl::SendHexDigit(0x1A, true));
    EXPECT_FALSE(pl::PortClose());
  }
  // Leaves -1 rather than 0, so later code treats the port as closed by the usual rule.
  pl::PortHandle = -1;
  EXPECT_EQ(peer.Drain(), "");
}

// The cut keeps whole characters; a byte that makes no character counts as
// one of its own, as the edit fields count them.
TEST(LinkPort, PortPathIsTheLongestStartOfAtMost255BytesOfWholeCharacters) {
  // Repeats piece n times, so byte counts in the table stay readable.
  const auto times = [](const std::string& piece, int n) {
    std::string s;
    while (n-- > 0) s += piece;
    return s;
  };
  const auto a = [&](int n) { return times("a", n); };
  struct Case {
    std::string text, path;
  };
  const Case cases[] = {
      {"/dev/ttyS0", "/dev/ttyS0"},
      {"", ""},
      {a(300), a(255)},
      {"/" + a(253) + "öö", "/" + a(253)},        // the first ö would take bytes 255 and 256
      {"/" + a(252) + "öö", "/" + a(252) + "ö"},  // an ö that ends on byte 255 stays
      {"/" + a(252) + "€", "/" + a(252)},         // three bytes over the cut
      {"/" + a(250) + "😀x", "/" + a(250) + "😀"},  // a four-byte character ending on byte 255
      {"/" + a(251) + "😀", "/" + a(251)},
      {"/" + a(253) + "😀", "/" + a(253)},
      {times("😀", 64), times("😀", 63)},
      {"/" + a(253) + "\xFF\xFE", "/" + a(253) + "\xFF"},    // lone bytes: one character each
      {"/" + a(253) + "\xC3" + "a", "/" + a(253) + "\xC3"},  // a lead byte with no follower
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(pl::PortPath(c.text), c.path);
    // Whatever the input, the result is never longer than 255 bytes.
    EXPECT_LE(pl::PortPath(c.text).size(), 255u);
  }
}

// PortOpen opens that cut, never the text past it nor a split character.
TEST(LinkPort, PathIsCutTo255BytesOfWholeCharacters) {
  ClosePort();
  PtyPeer peer;
  const TempDir scratch("tovik-link");
  const std::string& dir = scratch.Path();
  // Keeping dir under 240 bytes leaves at least ten filler bytes for the shortest case, which has
  // 251 bytes before its tail.
  ASSERT_LT(dir.size(), 240u) << "no room for a link name in " << dir;
  struct Case {
    std::size_t before;  // bytes of the path up to `tail`
    std::string tail;
    std::size_t kept;  // bytes that name the port
  };
  const Case cases[] = {
      {255, "/not-a-directory", 255},  // whatever follows the 255th byte is not part of the path
      {254, "öö", 254},                // not the ö's first byte alone
      {253, "öö", 255},
      {253, "€", 253},
      {252, "😀x", 252},
      {251, "😀x", 255},
  };
  // Each case uses a new filler letter, so its link name cannot collide with an earlier case's in
  // the same directory.
  char fill = 'p';
  for (const Case& c : cases) {
    // The filler pads dir plus "/" out to exactly `before` bytes, and the tail starts right after
    // that.
    const std::string text = dir + "/" + std::string(c.before - dir.size() - 1, fill++) + c.tail;
    // Only the cut names the pty. For the first case the full text would look for a path under a
    // symlink that is not a directory and fail, so success proves the link opened the cut.
    const std::string link = text.substr(0, c.kept);
    SCOPED_TRACE(link);
    ASSERT_EQ(symlink(peer.SlavePath().c_str(), link.c_str()), 0);
    EXPECT_TRUE(pl::PortOpen(text));
    EXPECT_GT(pl::PortHandle, 0);
    EXPECT_TRUE(pl::PortWriteByte('7'));
    EXPECT_EQ(peer.Take(1), "7");
    ClosePort();
  }
}

TEST(LinkPort, PathWithNulCharacterIsRefused) {
  ClosePort();
  PtyPeer peer;
  // A path handed to open as a C string would stop at the NUL and reach the pty. The link must
  // refuse it instead.
  EXPECT_FALSE(pl::PortOpen(peer.SlavePath() + std::string("\0x", 2)));
  EXPECT_EQ(pl::PortHandle, -1);
}

TEST(LinkPort, DescriptorZeroIsMovedSoThePortCountsAsOpen) {
  ClosePort();
  PtyPeer peer;
  const int savedStdin = dup(0);
  ASSERT_GE(savedStdin, 0);
  // With 0 free, the link's open would get descriptor 0, which the link treats as not open unless
  // it moves the descriptor.
  close(0);
  const bool ok = pl::PortOpen(peer.SlavePath());
  // These values are captured before ClosePort and the stdin restore change the descriptor table.
  const int32_t handle = pl::PortHandle;
  const bool sent = pl::PortWriteByte('Z');
  // Descriptor 0 must stay free, so the port was moved rather than duplicated.
  const bool zeroFree = !IsOpenDescriptor(0);
  ClosePort();
  dup2(savedStdin, 0);
  close(savedStdin);
  EXPECT_TRUE(ok);
  EXPECT_GT(handle, 0);
  EXPECT_TRUE(sent);
  EXPECT_TRUE(zeroFree);
  EXPECT_EQ(peer.Take(1), "Z");
}

TEST(LinkLogin, NameIsOneSafePathComponent) {
  struct Case {
    const char* dbName;
    std::string expected;
  } const cases[] = {
      {"alice", "alice"}, {"j.doe-2", "j.doe-2"}, {nullptr, "4321"},  // no entry in the user database
      {"", "4321"},       {".", "4321"},          {"..", "4321"},    {"a/b", "4321"}, {"/", "4321"}, {"../etc", "4321"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dbName ? c.dbName : "(no entry)");
    // Any name that is missing, empty, ".", "..", or contains '/' falls back to the decimal uid,
    // here "4321".
    EXPECT_EQ(pl::LoginNameFor(c.dbName, 4321), c.expected);
  }
  const std::string longName(300, 'u');
  EXPECT_EQ(pl::LoginNameFor(longName.c_str(), 1), std::string(255, 'u'));
  // A "/" beyond the cut no longer matters.
  const std::string cutSlash = std::string(260, 'v') + "/x";
  // The name is cut to 255 bytes before the '/' check, so a slash at byte 261 no longer causes the
  // fallback.
  EXPECT_EQ(pl::LoginNameFor(cutSlash.c_str(), 1), std::string(255, 'v'));
}

TEST(LinkLogin, GetLoginNameIsTheEffectiveUsersName) {
  const passwd* entry = getpwuid(geteuid());
  const std::string name = pl::GetLoginName();
  // The expected name is built from the same user database lookup for the effective uid, so the
  // test holds for whoever runs it.
  EXPECT_EQ(name, pl::LoginNameFor(entry ? entry->pw_name : nullptr, geteuid()));
  EXPECT_FALSE(name.empty());
  EXPECT_EQ(name.find('/'), std::string::npos);
}

}  // namespace
