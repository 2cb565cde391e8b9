// gpasm as a peer toolchain in the tests: assembler sources written from maps
// of program words and EEPROM bytes, the word patterns the peer tests place,
// and running gpasm (or any tool) through the shell with its output captured.
// Header-only; the tool's path comes from the test target (TOVIK_GPASM).
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "platform/services/Conversions.h"

namespace gpasmtest {

// A value as gpasm takes it: "0x" and at least four hex digits.
inline std::string Hex(unsigned v) { return "0x" + platform::IntToHex(v, 4); }

// One argument for the shell, in single quotes.
inline std::string Quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Runs a shell command; its exit status (-1: it could not run or did not
// exit) and everything it printed, standard error included.
inline int RunCommand(const std::string& cmd, std::string& output) {
  output.clear();
  FILE* p = popen((cmd + " 2>&1").c_str(), "r");
  if (!p) return -1;
  char buf[256];
  while (std::fgets(buf, sizeof buf, p)) output += buf;
  const int status = pclose(p);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A tool the build found at `path`, still there. `package` names what to
// install when the build did not find it.
inline ::testing::AssertionResult Tool(const std::string& path, const std::string& name, const std::string& package) {
  if (path.empty())
    return ::testing::AssertionFailure() << name << " was not found when the build was configured: install " << package
                                         << " (./tovik.sh test does) and configure again";
  if (access(path.c_str(), X_OK) != 0)
    return ::testing::AssertionFailure() << name << " is no longer at " << path << ": install " << package;
  return ::testing::AssertionSuccess();
}

// A part as a peer test assembles for it.
struct Part {
  const char* processor;  // gpasm's processor name
  int lastProg;           // last program word a program may use
  unsigned wordMask;      // 12-bit or 14-bit core
  int cfgAddr, idAddr;    // word addresses
  int eepromSize;         // bytes; 0: none
  uint16_t config;
  const char* id;  // the ID code's four digits
};

// Program words: runs that start inside a record, cross record boundaries,
// fill whole records (a run of `wholeRun` words from 40h), and end on the
// part's last address; each word masked to the core's width.
inline std::map<int, uint16_t> ProgramWords(const Part& part, int wholeRun) {
  std::map<int, uint16_t> words;
  auto run = [&](int from, int n) {
    for (int a = from; a < from + n; ++a)
      words[a] = static_cast<uint16_t>((static_cast<unsigned>(a) * 0x9E37u + 0x1A5u) & part.wordMask);
  };
  run(0x0000, 3);
  run(0x000D, 12);
  run(0x0040, wholeRun);
  run(part.lastProg - 8, 9);
  return words;
}

// Data EEPROM: one run from byte 0 that stops three bytes short of the end,
// so the last record is a short one. One run, because gpasm (1.4) takes an
// org inside the EEPROM region as an offset in file bytes (org 2104h lands at
// byte address 4204h, EEPROM byte 2), while the program reads EEPROM byte e
// at word 2100h + e; from 2100h on, one run of "de" agrees with both.
inline std::map<int, uint8_t> EepromBytes(const Part& part) {
  std::map<int, uint8_t> bytes;
  for (int e = 0; e < part.eepromSize - 3; ++e) bytes[e] = static_cast<uint8_t>((e * 0x4D + 0x3C) & 0xFF);
  return bytes;
}

// The source for `part`: its configuration word and ID code, then
// ProgramWords(part, wholeRun) and EepromBytes(part), each run of consecutive
// values from its org on, eight to a "dw" (program) or "de" (EEPROM, from
// 2100h) line.
inline std::string Source(const Part& part, int wholeRun) {
  std::ostringstream s;
  s << "        processor " << part.processor << "\n"
    << "        __config " << Hex(part.config) << "\n"
    << "        __idlocs 0x" << part.id << "\n";
  auto runs = [&s](const auto& values, unsigned base, const char* directive) {
    int next = -2, onLine = 0;
    for (const auto& [a, v] : values) {
      if (a != next) s << "\n        org " << Hex(base + static_cast<unsigned>(a));
      if (a != next || onLine == 8) {
        s << "\n        " << directive << " " << Hex(v);
        onLine = 1;
      } else {
        s << ", " << Hex(v);
        ++onLine;
      }
      next = a + 1;
    }
  };
  runs(ProgramWords(part, wholeRun), 0, "dw");
  runs(EepromBytes(part), 0x2100, "de");
  s << "\n        end\n";
  return s.str();
}

// Writes `source` to `asmPath` and has the gpasm at `gpasm` assemble it to
// `hexPath` in `format` (its -a: inhx32 or inhx8m). Any output fails too: a
// warning means the source does not fit the part, the test's own mistake.
inline ::testing::AssertionResult Assemble(const std::string& gpasm, const std::string& source,
                                           const std::string& format, const std::string& asmPath,
                                           const std::string& hexPath) {
  if (auto ok = Tool(gpasm, "gpasm", "gputils"); !ok) return ok;
  if (!(std::ofstream(asmPath) << source)) return ::testing::AssertionFailure() << "cannot write " << asmPath;
  const std::string cmd = Quoted(gpasm) + " -a " + format + " -o " + Quoted(hexPath) + " " + Quoted(asmPath);
  std::string output;
  const int status = RunCommand(cmd, output);
  if (status != 0 || !output.empty())
    return ::testing::AssertionFailure() << cmd << " (status " << status << "):\n" << output << "\nsource:\n" << source;
  return ::testing::AssertionSuccess();
}

}  // namespace gpasmtest
