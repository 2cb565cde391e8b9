#include "link/ProgrammerLink.h"

#include <atomic>
#include <cerrno>
#include <chrono>

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "platform/Utf8.h"

namespace ProgrammerLink {

std::string PortName;
bool PortReady = false;
int32_t PortHandle = 0;
const int EndSignals[3] = {SIGINT, SIGTERM, SIGHUP};

namespace {

constexpr std::size_t MaxText = 255;                         // [bytes] the port path and the login name
constexpr auto ReadWindow = std::chrono::milliseconds(200);  // one VTIME of 2 tenths

constexpr uint8_t CmdRead = 0x65;   // 'e'
constexpr uint8_t CmdWrite = 0x4A;  // 'J'
constexpr uint8_t CmdOr = 0x9A;
constexpr uint8_t CmdAnd = 0x6A;  // 'j'
constexpr uint8_t Ack = 0x06;

uint8_t HexDigit(unsigned nibble) { return static_cast<uint8_t>("0123456789ABCDEF"[nibble & 0x0F]); }

// Value of one hexadecimal character of either case; -1 for anything else.
int HexValue(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool IsOpen() { return PortHandle > 0; }

// The line's settings as PortOpen found them, put back whenever the port is let go:
// a terminal opened by mistake is not left raw.
termios foundSettings{};
bool haveFoundSettings = false;
// The descriptor PortLetGoOnSignal lets go: published once foundSettings holds its
// line's settings, withdrawn before the port is let go.
std::atomic<int> releasable{-1};
static_assert(std::atomic<int>::is_always_lock_free, "read inside a signal handler");

// Holds the end signals back while the port is half held or half let go, so that a
// handler calling PortLetGoOnSignal finds it either wholly held or wholly let go.
class EndSignalsHeldBack {
 public:
  EndSignalsHeldBack() {
    sigset_t set;
    sigemptyset(&set);
    for (const int sig : EndSignals) sigaddset(&set, sig);
    pthread_sigmask(SIG_BLOCK, &set, &old_);
  }
  ~EndSignalsHeldBack() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
  EndSignalsHeldBack(const EndSignalsHeldBack&) = delete;
  EndSignalsHeldBack& operator=(const EndSignalsHeldBack&) = delete;

 private:
  sigset_t old_;
};

// A line in exclusive mode belongs to whoever set it (a terminal program that does
// without the flock); root would pass the kernel's refusal by, so the mode is asked
// for. A kernel that cannot answer leaves the flock and TIOCEXCL to guard the line.
bool HeldExclusive(int fd) {
  int exclusive = 0;
  return ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive != 0;
}

// Two programs on one programmer would interleave their commands and read each
// other's replies, so the port is held alone: flock() is what serial programs on
// Linux agree on, TIOCEXCL makes the kernel refuse any further open of the line
// (root excepted, whom the lock still stops).
bool HoldAlone(int fd) {
  int r;
  do r = flock(fd, LOCK_EX | LOCK_NB);
  while (r != 0 && errno == EINTR);
  return r == 0 && ioctl(fd, TIOCEXCL) == 0;
}

// The exclusive mode lasts while any descriptor of the line is open (a simulator or a
// getty may keep one), so it is lifted before the close; the lock goes with the close.
// Async-signal-safe.
void LetGo(int fd) {
  if (haveFoundSettings) (void)tcsetattr(fd, TCSANOW, &foundSettings);
  (void)ioctl(fd, TIOCNXCL);
  close(fd);
}

// Lets our open port go; the caller holds the end signals back.
void Release() {
  releasable.store(-1);
  LetGo(PortHandle);
}

// Sends the digits, the check digit (low digit of the nibble sum) and the command byte;
// stops at the first failed write so a broken line gets no more of the frame.
bool SendFrame(const uint8_t* values, int count, uint8_t command) {
  unsigned sum = 0;
  for (int i = 0; i < count; ++i) {
    const uint8_t v = values[i];
    sum += (v >> 4) + (v & 0x0F);
    if (!PortWriteByte(HexDigit(v >> 4)) || !PortWriteByte(HexDigit(v))) return false;
  }
  return PortWriteByte(HexDigit(sum)) && PortWriteByte(command);
}

bool ValueCommand(uint8_t reg, uint8_t value, uint8_t command) {
  const uint8_t frame[2] = {reg, value};
  if (!SendFrame(frame, 2, command)) return false;
  uint8_t reply = 0;
  return PortReadByte(reply) && reply == Ack;
}

}  // namespace

std::string PortPath(const std::string& text) {
  std::size_t end = 0;
  while (end < text.size()) {
    const std::size_t n = platform::CharBytes(text, end);
    if (end + n > MaxText) break;
    end += n;
  }
  return text.substr(0, end);
}

bool PortOpen(const std::string& path) {
  {
    const EndSignalsHeldBack heldBack;
    if (IsOpen()) Release();
    releasable.store(-1);  // a descriptor PortHandle no longer names is not ours to let go
  }
  const std::string device = PortPath(path);
  // A NUL inside the text would make open() see a different, shorter path.
  if (device.find('\0') != std::string::npos) {
    PortHandle = -1;
    return false;
  }
  int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (fd == 0) {
    // Descriptor 0 would count as "not open"; move it so the port stays usable and closable.
    const int moved = fcntl(fd, F_DUPFD, 1);
    close(fd);
    fd = moved;
  }
  if (fd >= 0 && !isatty(fd)) {
    // A mistyped path to a regular file or /dev/null would take the
    // programmer's commands without a word; only a terminal is a serial line.
    close(fd);
    fd = -1;
  }
  if (fd >= 0 && HeldExclusive(fd)) {
    // Not ours: its mode stays as its owner set it, so no TIOCNXCL here.
    close(fd);
    fd = -1;
  }
  // From the exclusive mode on, the line is changed: a signal waits until the handler
  // can find the descriptor. The open itself may wait, so it is not held back.
  const EndSignalsHeldBack heldBack;
  if (fd >= 0 && !HoldAlone(fd)) {
    // Held by another program (or by this one through another descriptor): not ours to use.
    close(fd);
    fd = -1;
  }
  PortHandle = fd < 0 ? -1 : fd;
  if (PortHandle < 0) return false;

  // Blocking reads from here on, timed by VMIN/VTIME below.
  (void)fcntl(PortHandle, F_SETFL, 0);
  haveFoundSettings = tcgetattr(PortHandle, &foundSettings) == 0;
  termios tio = haveFoundSettings ? foundSettings : termios{};
  (void)cfsetispeed(&tio, B9600);
  (void)cfsetospeed(&tio, B9600);
  tio.c_cflag |= CLOCAL | CREAD;
  tio.c_cflag &= ~static_cast<tcflag_t>(PARENB | CSTOPB | CSIZE);
  tio.c_cflag |= CS8;
  tio.c_lflag &= ~static_cast<tcflag_t>(ISIG | ICANON | ECHO | ECHOE);
  tio.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 2;
  (void)tcsetattr(PortHandle, TCSANOW, &tio);
  releasable.store(PortHandle);
  return true;
}

bool PortClose() {
  if (!IsOpen()) return false;
  const EndSignalsHeldBack heldBack;
  Release();
  PortHandle = -1;
  return true;
}

void PortLetGoOnSignal() {
  const int fd = releasable.exchange(-1);
  if (fd > 0) LetGo(fd);
}

bool PortWriteByte(uint8_t b) {
  if (!IsOpen()) return false;
  ssize_t n;
  // A signal before the byte went out is not a line failure: the same call is repeated.
  do n = write(PortHandle, &b, 1);
  while (n < 0 && errno == EINTR);
  return n == 1;
}

bool PortReadByte(uint8_t& b) {
  if (!IsOpen()) return false;
  const auto start = std::chrono::steady_clock::now();
  uint8_t got = 0;
  ssize_t n;
  // Repeat a read that a signal cut short, but only inside the first 0.2 s window,
  // so a stream of signals cannot stretch the wait without bound.
  do n = read(PortHandle, &got, 1);
  while (n < 0 && errno == EINTR && std::chrono::steady_clock::now() - start < ReadWindow);
  if (n != 1) return false;
  b = got;
  return true;
}

bool RegRead(uint8_t reg, uint8_t& value) {
  if (!SendFrame(&reg, 1, CmdRead)) return false;
  uint8_t reply = 0;
  if (!PortReadByte(reply) || reply != Ack) return false;
  return ReadHexByte(value);
}

bool RegWrite(uint8_t reg, uint8_t value) { return ValueCommand(reg, value, CmdWrite); }
bool RegOr(uint8_t reg, uint8_t value) { return ValueCommand(reg, value, CmdOr); }
bool RegAnd(uint8_t reg, uint8_t value) { return ValueCommand(reg, value, CmdAnd); }

bool ReadHexByte(uint8_t& b) {
  uint8_t high = 0, low = 0;
  if (!PortReadByte(high) || !PortReadByte(low)) return false;
  const int h = HexValue(high), l = HexValue(low);
  if (h < 0 || l < 0) return false;
  b = static_cast<uint8_t>(h << 4 | l);
  return true;
}

bool SendHexByteLowFirst(uint8_t b) { return PortWriteByte(HexDigit(b)) && PortWriteByte(HexDigit(b >> 4)); }

bool SendHexDigit(uint8_t b, bool high) { return PortWriteByte(HexDigit(high ? b >> 4 : b)); }

std::string LoginNameFor(const char* dbName, uint32_t euid) {
  std::string name = dbName ? std::string(dbName).substr(0, MaxText) : std::string();
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) return std::to_string(euid);
  return name;
}

std::string GetLoginName() {
  const uid_t euid = geteuid();
  const passwd* entry = getpwuid(euid);
  return LoginNameFor(entry ? entry->pw_name : nullptr, static_cast<uint32_t>(euid));
}

}  // namespace ProgrammerLink
