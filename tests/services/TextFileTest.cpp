#include "platform/services/Exceptions.h"
#include "platform/services/Paths.h"
#include "platform/services/TextFile.h"

#include "tests/services/TempDir.h"

#include <gtest/gtest.h>

#include <vector>

using namespace platform;

namespace {

std::vector<std::string> ReadAll(const std::string& file) {
  TextReader r(file);
  std::vector<std::string> lines;
  std::string line;
  while (!r.Eof()) {
    EXPECT_TRUE(r.ReadLine(line));
    lines.push_back(line);
  }
  EXPECT_FALSE(r.ReadLine(line));
  EXPECT_TRUE(line.empty());
  r.Close();
  return lines;
}

using Lines = std::vector<std::string>;

}  // namespace

TEST(TextReader, LineEndings) {
  struct Case {
    const char* name;
    std::string bytes;
    Lines lines;
  };
  const Case cases[] = {
      {"empty file", "", {}},
      {"LF", "a\nb\n", {"a", "b"}},
      {"CR", "a\rb\r", {"a", "b"}},
      {"CR LF", "a\r\nb\r\n", {"a", "b"}},
      {"mixed", "a\nb\r\nc\rd\n", {"a", "b", "c", "d"}},
      {"last line without ending", "a\nlast", {"a", "last"}},
      {"only a line break", "\n", {""}},
      {"empty lines", "\n\r\n\ra\n\n", {"", "", "", "a", ""}},
      {"LF CR is two endings", "a\n\rb", {"a", "", "b"}},
      {"CR at the very end", "a\r", {"a"}},
      {"binary bytes", std::string("\x00\x01\xff:\x7f", 5) + "\n", {std::string("\x00\x01\xff:\x7f", 5)}},
      {"HEX lines", ":0400000001020304F2\r\n:00000001FF\r\n", {":0400000001020304F2", ":00000001FF"}},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = dir.File("in.txt");
    TempDir::Write(file, c.bytes);
    EXPECT_EQ(ReadAll(file), c.lines);
  }
}

// CR LF split over the reader's 8 KiB buffer is still one ending.
TEST(TextReader, LongLinesAndEndingsAcrossTheBuffer) {
  TempDir dir;
  const std::string file = dir.File("long.txt");
  const std::string first(8191, 'x');  // CR is the buffer's last byte, LF the next fill's first
  const std::string second(20000, 'y');
  TempDir::Write(file, first + "\r\n" + second + "\r\nend");
  EXPECT_EQ(ReadAll(file), (Lines{first, second, "end"}));
}

TEST(TextReader, OpenFailuresRaiseWithThePath) {
  TempDir dir;
  const std::string missing = dir.File("missing.hex");
  try {
    TextReader r(missing);
    FAIL() << "no exception";
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.ErrorCode(), ENOENT);
    EXPECT_NE(std::string(e.what()).find("\"" + missing + "\""), std::string::npos) << e.what();
  }
  try {
    TextReader r(dir.Path());
    FAIL() << "no exception";
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.ErrorCode(), EISDIR);
  }
  EXPECT_THROW(TextReader r(std::string("a\0b", 3)), EInOutError);
}

TEST(TextReader, ReadingAfterCloseRaises) {
  TempDir dir;
  const std::string file = dir.File("a.txt");
  TempDir::Write(file, "a\n");
  TextReader r(file);
  r.Close();
  r.Close();  // idempotent
  std::string line;
  EXPECT_THROW(r.ReadLine(line), EInOutError);
}

TEST(TextWriter, WritesLinesEndedByLineFeed) {
  TempDir dir;
  const std::string file = dir.File("out.hex");
  TempDir::Write(file, "old content that is longer than the new one\n");  // truncated
  {
    TextWriter w(file);
    w.WriteLine(":020000000000FE");
    w.WriteLine("");
    w.Write("no end");
    w.WriteLine(std::string("\x00\xff", 2));
    w.Close();
  }
  EXPECT_EQ(TempDir::Read(file), std::string(":020000000000FE\n\nno end\x00\xff\n", 26));
}

TEST(TextWriter, LargeOutputAndDestructorFlush) {
  TempDir dir;
  const std::string file = dir.File("big.txt");
  std::string expected;
  {
    TextWriter w(file);
    for (int i = 0; i < 3000; ++i) {
      const std::string line = ":10" + std::to_string(i) + std::string(30, 'A');
      w.WriteLine(line);
      expected += line + "\n";
    }
  }  // no Close(): the destructor still writes what is buffered
  EXPECT_EQ(TempDir::Read(file), expected);
  EXPECT_EQ(ReadAll(file).size(), 3000u);
}

TEST(TextWriter, FailuresRaise) {
  TempDir dir;
  EXPECT_THROW(TextWriter w(dir.File("no/folder/x.hex")), EInOutError);
  EXPECT_THROW(TextWriter w(dir.Path()), EInOutError);
  {
    TextWriter w("/dev/full");  // every write fails with "no space left"
    w.WriteLine("data");
    try {
      w.Close();
      FAIL() << "no exception";
    } catch (const EInOutError& e) {
      EXPECT_EQ(e.ErrorCode(), ENOSPC);
      EXPECT_NE(std::string(e.what()).find("/dev/full"), std::string::npos);
    }
    EXPECT_THROW(w.WriteLine("more"), EInOutError) << "closed after the failure";
  }
  {
    TextWriter w("/dev/full");
    EXPECT_THROW(w.Write(std::string(10000, 'x')), EInOutError) << "a full buffer is written at once";
  }
}

// Paths longer than 255 bytes name the file of their first 255 bytes.
TEST(TextFiles, PathsAreCutTo255Bytes) {
  TempDir dir;
  const std::string prefix = dir.Path() + "/";
  const std::string exact = prefix + std::string(kMaxPathBytes - prefix.size(), 'n');
  ASSERT_EQ(exact.size(), 255u);
  const std::string longer = exact + ".hex";
  {
    TextWriter w(longer);
    EXPECT_EQ(w.Path(), exact);
    w.WriteLine("cut");
    w.Close();
  }
  EXPECT_EQ(TempDir::Read(exact), "cut\n");
  EXPECT_EQ(dir.Entries(), 1u);
  TextReader r(longer + "more");
  std::string line;
  ASSERT_TRUE(r.ReadLine(line));
  EXPECT_EQ(line, "cut");
}
