// hex_bench: what a HEX load and a HEX save cost in the record unit for a
// full 8192-word program image (1024 records of 8 words and the end record).
// Prints the best and the median of several rounds for: reading the file line
// by line and parsing every line, parsing the same lines from memory, and
// building every record of the image from the grid.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/ScratchDir.h"
#include "device/HexRecords.h"
#include "images/DataMem.h"
#include "images/ProgMem.h"
#include "platform/Controls.h"
#include "platform/Forms.h"
#include "platform/headless/Headless.h"
#include "platform/services/Conversions.h"
#include "platform/services/TextFile.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWords = 8192;
constexpr int kRounds = 15;

struct Figure {
  double best, median;
};

template <class F>
Figure Time(F&& run) {
  std::vector<double> ms;
  for (int r = 0; r < kRounds; ++r) {
    const auto t0 = Clock::now();
    run();
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  }
  std::sort(ms.begin(), ms.end());
  return {ms.front(), ms[ms.size() / 2]};
}

void Print(const char* what, Figure f) {
  std::printf("  %-47s best %8.3f ms   median %8.3f ms\n", what, f.best, f.median);
}

[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "hex_bench: %s\n", why.c_str());
  std::exit(1);
}

}  // namespace

int main() {
  platform::headless::Headless ws;
  platform::ResetPlatform();
  ProgMem::ProgMemUnitInit();
  DataMem::DataMemUnitInit();
  platform::Application().Initialize(ws);
  platform::Application().CreateForm(DataMem::DataMemForm);
  platform::Application().CreateForm(ProgMem::ProgMemForm);
  platform::TStringGrid& grid = *ProgMem::ProgMemForm->PMemViewSG;
  for (int a = 0; a < kWords; ++a)
    grid.SetCells(a % 16 + 1, a / 16 + 1, platform::IntToHex((a * 0x9E37 + 0x1A5) & 0x3FFF, 4));

  std::vector<std::string> records;
  const Figure build = Time([&] {
    records.clear();
    for (int a = 0; a < kWords; a += 8) records.push_back(HexRecords::BuildProgMemHexRecord(a, 8));
    records.push_back(HexRecords::HexEofRecord);
  });

  // Static: Fail leaves through exit(), which still removes it.
  static const scratch::ScratchDir dir("hex_bench");
  if (dir.Path().empty()) Fail("cannot make a temporary directory");
  const std::string path = dir.Path() + "/image.hex";
  {
    platform::TextWriter out(path);
    for (const std::string& r : records) out.WriteLine(r);
    out.Close();
  }

  long words = 0;
  auto parseLine = [&](const std::string& line) {
    uint16_t addr = 0, count = 0, type = 0;
    std::string data;
    if (!HexRecords::ParseHexRecord(line, addr, count, data, type)) Fail("refused: " + line);
    words += count;
  };
  const Figure fromFile = Time([&] {
    words = 0;
    platform::TextReader in(path);
    std::string line;
    while (in.ReadLine(line)) parseLine(line);
    in.Close();
  });
  if (words != kWords) Fail("the file did not give " + std::to_string(kWords) + " words");
  const Figure fromMemory = Time([&] {
    words = 0;
    for (const std::string& r : records) parseLine(r);
  });

  std::printf("hex_bench: %d-word program image, %zu lines (%d records of 8 words and the end record), %d rounds\n",
              kWords, records.size(), kWords / 8, kRounds);
  Print("read the file line by line and parse it", fromFile);
  Print("parse the same lines from memory", fromMemory);
  Print("build every record of the image from the grid", build);
  platform::ResetPlatform();
  return 0;
}
