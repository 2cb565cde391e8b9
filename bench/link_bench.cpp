// link_bench [--throttled]: register commands and block reads through the link
// against the simulated programmer on a pseudo-terminal, with the CPU they cost.
// --throttled runs the simulator's 9600-baud line (about 1.04 ms a byte).
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "link/ProgrammerLink.h"
#include "tools/picsim/PicSim.h"

using namespace ProgrammerLink;
using Clock = std::chrono::steady_clock;

namespace {

// CPU seconds [user + system] of the calling thread, and of the whole process
// (which includes the simulator's thread).
double CpuSeconds(int who) {
  rusage u{};
  getrusage(who, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

struct Sample {
  double wall, linkCpu, allCpu;
};

template <class F>
Sample Measure(F&& body) {
  const double t0 = CpuSeconds(RUSAGE_THREAD), p0 = CpuSeconds(RUSAGE_SELF);
  const auto w0 = Clock::now();
  body();
  return {std::chrono::duration<double>(Clock::now() - w0).count(), CpuSeconds(RUSAGE_THREAD) - t0,
          CpuSeconds(RUSAGE_SELF) - p0};
}

void Report(const char* what, const Sample& s, double ops, const char* opName, double bytes) {
  std::printf("%-28s %10.0f %s/s  %10.0f bytes/s  CPU per byte: link %6.2f us, link+simulator %6.2f us\n", what,
              ops / s.wall, opName, bytes / s.wall, 1e6 * s.linkCpu / bytes, 1e6 * s.allCpu / bytes);
}

}  // namespace

int main(int argc, char** argv) {
  const bool throttled = argc > 1 && std::strcmp(argv[1], "--throttled") == 0;
  if (argc > 1 && !throttled) {
    std::fprintf(stderr, "usage: %s [--throttled]\n", argv[0]);
    return 2;
  }
  picsim::Simulator sim("16f876/877");
  for (uint16_t a = 0; a <= 0x1FFF; ++a) sim.SetProgramWord(a, uint16_t(a * 7));
  sim.SetThrottle(throttled);
  if (!sim.Start() || !PortOpen(sim.SlavePath())) {
    std::fprintf(stderr, "link_bench: no pseudo-terminal\n");
    return 1;
  }
  std::printf("link against the simulated programmer on %s%s\n", sim.SlavePath().c_str(),
              throttled ? " at 9600 baud" : " at full pty speed");

  // Register commands: a write (6 bytes out, 1 back) and a read (4 out, 3 back) per pair.
  const int pairs = throttled ? 100 : 20000;
  bool ok = true;
  Sample s = Measure([&] {
    for (int i = 0; i < pairs && ok; ++i) {
      uint8_t v = 0;
      ok = RegWrite(0x40, uint8_t(i)) && RegRead(0x40, v) && v == uint8_t(i);
    }
  });
  if (!ok) {
    std::fprintf(stderr, "link_bench: a register command failed\n");
    return 1;
  }
  Report("register commands", s, 2.0 * pairs, "commands", 14.0 * pairs);

  // Block reads of 8 words: the command (6 out, 1 back) then 34 digits back.
  const int blocks = throttled ? 30 : 1024;
  ok = RegWrite(0x26, 2) && RegWrite(0x24, 0x22) && RegOr(0x20, 0x04) && RegWrite(0x25, 0) && RegWrite(0x2E, 0) &&
       RegWrite(0x32, 0) && RegAnd(0x24, 0xFE);
  long received = 0;
  s = Measure([&] {
    for (int b = 0; b < blocks && ok; ++b) {
      ok = RegOr(0x21, 0x20);
      uint8_t sum = 0, v = 0;
      for (int i = 0; i < 16 && ok; ++i) {
        ok = ReadHexByte(v);
        sum = uint8_t(sum + v);
      }
      ok = ok && ReadHexByte(v) && v == uint8_t(~sum);
      received += 34;
    }
  });
  ok = ok && RegOr(0x20, 0x02);
  if (!ok) {
    std::fprintf(stderr, "link_bench: a block read failed\n");
    return 1;
  }
  std::printf("%-28s %10.0f received bytes/s (%d blocks of 8 words)\n", "block read", double(received) / s.wall,
              blocks);
  Report("block read, whole exchange", s, double(blocks), "blocks", 41.0 * blocks);

  PortClose();
  sim.Stop();
  if (sim.ViolationCount()) {
    std::fprintf(stderr, "link_bench: %zu protocol violations, first: %s\n", sim.ViolationCount(),
                 sim.Violations().front().c_str());
    return 1;
  }
  return 0;
}
