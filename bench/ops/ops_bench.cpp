// ops_bench: the whole program's chip operations on the simulated programmer
// over a throttled 9600-baud line: a full program memory read, blank check,
// write and verify of "16f628a" (2048 words), on the Qt widgetset (offscreen)
// and on the headless one. For each it prints the wall time beside the
// line's bound and their ratio, and the processor time the program spent
// (the simulator's thread not counted); then the processor time while a
// write stream stands paused for 1 s.
// Targets: each time within 2 % of its bound; under 5 % of one core while
// paused and while waiting (the blank check is mostly its 25 ms waits).
//
// The bound is the time the bytes that must follow one another take on the
// line at 960 bytes/s, plus the program's fixed waits: a register command is
// 6 bytes out and its 06h back, a register read 4 out and 3 back; a block
// read is its command and 34 digits; a stream block is 36 bytes and its
// receipt, its completion travelling while the next block goes out (so only
// the last one counts); a blank-check block is its two commands, then the
// fixed 25 ms wait, during which its answer byte arrives.
//
// The simulated line is a pty served by a thread, so every exchange also pays
// for the kernel handing bytes across and for threads waking up. To tell that
// from the program, the read and the blank check are also run bare: the same
// commands, replies and waits straight through the link's primitives, without
// windows, event loop or progress (a plain sleep for the waits). That is the
// floor of this line on this machine; the program's time is shown beside it.
//
// Usage: ops_bench [--qt | --headless] (both by default).
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

#include "device/PicOps.h"
#include "images/ProgMem.h"
#include "link/ProgrammerLink.h"
#include "main/toviku.h"
#include "platform/Forms.h"
#include "platform/services/Conversions.h"
#include "tools/picsim/PicSim.h"
#include "bench/BenchProgram.h"

namespace {

using benchprog::After;
using benchprog::CpuSeconds;
using benchprog::Figure;
using benchprog::Measure;

using Clock = std::chrono::steady_clock;

constexpr double kBytesPerSecond = 960.0;  // 9600 baud, 10 bits a byte
constexpr unsigned kWords = 2048;          // the program memory of "16f628a"
constexpr unsigned kCommand = 6 + 1;       // register write, OR or AND with its acknowledgement
constexpr unsigned kPowerOn = 3 * kCommand, kPowerOff = kCommand;

// Bounds [s] of the four operations over the whole range.
double ReadBound() {
  const unsigned blocks = kWords / 8;
  const unsigned bytes = kPowerOn + 4 * kCommand + blocks * (kCommand + 2 * 17) + kPowerOff;
  return bytes / kBytesPerSecond;
}
double BlankBound() {
  const unsigned blocks = kWords / 64;
  const unsigned bytes = kPowerOn + 3 * kCommand + blocks * 2 * kCommand + kPowerOff;
  return bytes / kBytesPerSecond + blocks * 0.025;
}
double StreamBound() {
  const unsigned blocks = kWords / 8;
  const unsigned bytes = kPowerOn + 2 * kCommand + blocks * (36 + 1) + 1 + kPowerOff;
  return bytes / kBytesPerSecond;
}

// The bare runs: nothing of the program but the link's primitives and the
// power-on and -off commands, in the order and with the replies and waits
// that the simulator's log shows for the program's own operation.
bool BareRead() {
  using namespace ProgrammerLink;
  if (!PicOps::PowerOn(toviku::CurDev.Socket, toviku::CurDev.Flags)) return false;
  bool ok = PicOps::PrepareProgMemRead(0);
  for (unsigned block = 0; ok && block < kWords / 8; ++block) {
    ok = RegOr(0x21, 0x20);
    for (unsigned i = 0; ok && i < 17; ++i) {
      uint8_t b = 0;
      ok = ReadHexByte(b);
    }
  }
  return PicOps::PowerOff() && ok;
}
bool BareBlank() {
  using namespace ProgrammerLink;
  if (!PicOps::PowerOn(toviku::CurDev.Socket, toviku::CurDev.Flags)) return false;
  bool ok = RegWrite(0x22, 0x3F) && RegWrite(0x23, 0xFF) && RegAnd(0x24, 0xFE);
  for (unsigned block = 0; ok && block < kWords / 64; ++block) {
    ok = RegWrite(0x25, 64) && RegOr(0x21, 0x80);
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
    uint8_t answer = 0;
    ok = ok && PortReadByte(answer) && answer == 0x06;
  }
  return PicOps::PowerOff() && ok;
}

int failures = 0;

void PrintOp(const char* ws, const char* what, bool ok, const Figure& f, double bound) {
  const double ratio = f.wall / bound;
  const bool within = ok && ratio <= 1.02;
  if (!within) ++failures;
  std::printf("%-9s %-22s %s  wall %8.1f ms  bound %8.1f ms  ratio %6.4f  cpu %7.1f ms (%5.2f %% of one core)%s\n", ws,
              what, ok ? "ok    " : "FAILED", f.wall * 1e3, bound * 1e3, ratio, f.cpu * 1e3,
              f.wall > 0 ? 100.0 * f.cpu / f.wall : 0.0, within ? "" : "  <-- over 2 %");
}

// A bare run beside the program's `program` figure for the same operation.
void PrintFloor(const char* ws, bool ok, const Figure& floor, const Figure& program, double bound) {
  if (!ok) ++failures;
  std::printf("%-9s   %-20s %s  wall %8.1f ms  bound %8.1f ms  ratio %6.4f  program over it %+6.2f %%\n", ws,
              "bare, line floor", ok ? "ok    " : "FAILED", floor.wall * 1e3, bound * 1e3, floor.wall / bound,
              100.0 * (program.wall / floor.wall - 1.0));
}

void PrintPause(const char* ws, const char* what, const Figure& f) {
  const double share = f.wall > 0 ? 100.0 * f.cpu / f.wall : 0.0;
  if (share >= 5.0) ++failures;
  std::printf("%-9s %-22s        wall %8.1f ms  cpu %7.2f ms (%5.2f %% of one core)%s\n", ws, what, f.wall * 1e3,
              f.cpu * 1e3, share, share < 5.0 ? "" : "  <-- over 5 %");
}

void RunFigures(const char* ws, picsim::Simulator& sim, const After& after) {
  toviku::TMainForm& f = *toviku::MainForm;
  sim.SelectDevice("16f628a");
  f.SetDeviceValues("16f628a", false);
  f.ProgStartMaskEdit->SetText("0000");
  f.ProgEndMaskEdit->SetText(platform::IntToHex(kWords - 1, 4));
  sim.SetThrottle(true);
  f.HideAll();
  bool ok = false;

  Figure fig = Measure([&f] { return f.PicReadProgMem(); }, ok);
  PrintOp(ws, "program memory read", ok, fig, ReadBound());
  Figure floor = Measure(BareRead, ok);
  PrintFloor(ws, ok, floor, fig, ReadBound());
  fig = Measure([&f] { return f.PicBlancProgMem(); }, ok);
  PrintOp(ws, "blank check", ok, fig, BlankBound());
  floor = Measure(BareBlank, ok);
  PrintFloor(ws, ok, floor, fig, BlankBound());

  platform::TStringGrid& g = *ProgMem::ProgMemForm->PMemViewSG;
  for (unsigned a = 0; a < kWords; ++a)
    g.SetCells(int(a % 16 + 1), int(a / 16 + 1), platform::IntToHex((0x0A5 + 0x13 * a) & 0x3FFF, 4));
  fig = Measure([&f] { return f.PicWriteProgMem(); }, ok);
  PrintOp(ws, "write", ok, fig, StreamBound());
  fig = Measure([&f] { return f.PicVerifyProgMem(); }, ok);
  PrintOp(ws, "verify", ok, fig, StreamBound());

  // A verify stopped for 1 s a little way in; the processor time counts from
  // Stop to Continue.
  Figure paused;
  double cpu0 = 0;
  Clock::time_point wall0{};
  after(500, [&] {
    f.StopBtnClick(nullptr);
    cpu0 = CpuSeconds();
    wall0 = Clock::now();
    after(1000, [&] {
      paused = {std::chrono::duration<double>(Clock::now() - wall0).count(), CpuSeconds() - cpu0};
      f.ContinueBtnClick(nullptr);
    });
  });
  const bool verified = f.PicVerifyProgMem();
  if (!verified) {
    ++failures;
    std::printf("%-9s paused verify FAILED\n", ws);
  }
  PrintPause(ws, "verify paused, 1 s", paused);
  f.UnHideAll();
  sim.SetThrottle(false);
}

}  // namespace

int main(int argc, char** argv) {
  bool qt = true, headless = true;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--qt")
      headless = false;
    else if (a == "--headless")
      qt = false;
    else {
      std::fprintf(stderr, "usage: ops_bench [--qt | --headless]\n");
      return 2;
    }
  }
  picsim::Simulator sim("16f628a");
  std::printf("16f628a, %u words, throttled 9600-baud line (960 bytes/s)\n", kWords);
  const int rc = benchprog::RunOnWidgetsets("ops_bench", argv[0], qt, headless, sim,
                                            [&sim](const char* ws, const After& after) { RunFigures(ws, sim, after); });
  if (failures) std::printf("%d figure(s) off target\n", failures);
  return rc;
}
