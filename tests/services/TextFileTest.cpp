#include "platform/services/Exceptions.h"
#include "platform/services/Paths.h"
#include "platform/services/TextFile.h"

#include "tests/services/TempDir.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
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

// A FIFO would block the open until a writer came, a device would never end
// or would have its lines raised: only regular files are opened.
TEST(TextReader, OnlyRegularFilesAreOpened) {
  TempDir dir;
  const std::string fifo = dir.File("pipe");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const struct {
    std::string path, message;
    int code;
  } cases[] = {
      {fifo, "Cannot open file \"" + fifo + "\": it is a FIFO, not a regular file", EINVAL},
      {"/dev/zero", "Cannot open file \"/dev/zero\": it is a character device, not a regular file", EINVAL},
      {dir.Path(), "Cannot open file \"" + dir.Path() + "\": Is a directory (error 21)", EISDIR},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    try {
      TextReader r(c.path);
      ADD_FAILURE() << "opened";
    } catch (const EInOutError& e) {
      EXPECT_EQ(e.Message(), c.message);
      EXPECT_EQ(e.ErrorCode(), c.code);
    }
  }
  // A link to a regular file is that file.
  TempDir::Write(dir.File("real"), "a\n");
  std::filesystem::create_symlink(dir.File("real"), dir.File("link"));
  EXPECT_EQ(ReadAll(dir.File("link")), Lines{"a"});
}

// A bounded read keeps at most its bound of a line and stops inside it.
TEST(TextReader, ABoundedLineStopsAtItsBound) {
  TempDir dir;
  const std::string file = dir.File("lines.txt");
  TempDir::Write(file, "12345\r\n" + std::string(100000, 'x') + "\n");
  TextReader r(file);
  std::string line;
  EXPECT_EQ(r.ReadLine(line, 5), TextReader::Read::Line) << "a line of exactly the bound";
  EXPECT_EQ(line, "12345");
  EXPECT_EQ(r.ReadLine(line, 10), TextReader::Read::TooLong);
  EXPECT_EQ(line, std::string(10, 'x'));
  EXPECT_EQ(r.ReadLine(line, std::string::npos), TextReader::Read::Line) << "the rest was left unread";
  EXPECT_EQ(line.size(), 100000u - 10u);
  EXPECT_EQ(r.ReadLine(line, 10), TextReader::Read::End);
}

namespace {

// Runs `body` in a child process as the user nobody, for whom a folder's
// permissions hold (root passes them by); the result is the child's exit code.
int Unprivileged(const std::function<int()>& body) {
  if (::geteuid() != 0) return body();
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(100);
    ::_exit(body());
  }
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 200 + WTERMSIG(status);
}

// The child's outcome of one save: 0 saved, 1 refused with the expected code, 2 otherwise.
int SaveExpecting(const std::string& path, const std::string& text, int code) {
  try {
    SaveFileWhole(path, text);
    return code == 0 ? 0 : 2;
  } catch (const EInOutError& e) {
    return e.ErrorCode() == code && std::string(e.what()).find(path) != std::string::npos ? 1 : 2;
  }
}

}  // namespace

// A save goes to a new file beside the old one; where the folder takes no
// new file but the old file may be written, it is written in place.
TEST(SaveFileWhole, ReplacesTheFileOrWritesItInPlaceWhereTheFolderRefusesANewOne) {
  TempDir dir;
  const std::string folder = dir.File("ro");
  std::filesystem::create_directory(folder);
  std::filesystem::permissions(dir.Path(), std::filesystem::perms::all);
  const std::string open = folder + "/open.hex", kept = folder + "/kept.hex";
  TempDir::Write(open, "old and longer than the new text\n");
  TempDir::Write(kept, "kept\n");
  std::filesystem::permissions(open, std::filesystem::perms(0666));
  std::filesystem::permissions(kept, std::filesystem::perms(0644));
  std::filesystem::permissions(folder, std::filesystem::perms(0555));
  if (Unprivileged([&] { return ::access(folder.c_str(), X_OK) == 0 ? 0 : 1; }) != 0)
    GTEST_SKIP() << "the user nobody cannot reach " << folder << " (a private TMPDIR)";

  EXPECT_EQ(Unprivileged([&] { return SaveExpecting(open, "new\n", 0); }), 0);
  EXPECT_EQ(TempDir::Read(open), "new\n");
  EXPECT_EQ(std::filesystem::status(open).permissions(), std::filesystem::perms(0666));
  // A file the user may not write, and a new file, stay refused.
  EXPECT_EQ(Unprivileged([&] { return SaveExpecting(kept, "new\n", EACCES); }), 1);
  EXPECT_EQ(Unprivileged([&] { return SaveExpecting(folder + "/new.hex", "new\n", EACCES); }), 1);
  EXPECT_EQ(TempDir::Read(kept), "kept\n");

  // In place, a write that fails part-way puts the old text back.
  EXPECT_EQ(Unprivileged([&] {
              std::signal(SIGXFSZ, SIG_IGN);
              rlimit small{16, 16};
              if (::setrlimit(RLIMIT_FSIZE, &small) != 0) return 3;
              return SaveExpecting(open, std::string(100, 'x'), EFBIG);
            }),
            1);
  EXPECT_EQ(TempDir::Read(open), "new\n");
  std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder)) ++entries;
  EXPECT_EQ(entries, 2u) << "no new file left behind";
}

// A rename would put a plain file where a FIFO or a device stood.
TEST(SaveFileWhole, RefusesWhatIsNoRegularFile) {
  TempDir dir;
  const std::string fifo = dir.File("pipe.hex");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  try {
    SaveFileWhole(fifo, "data\n");
    ADD_FAILURE() << "saved";
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.Message(), "Cannot write file \"" + fifo + "\": it is a FIFO, not a regular file");
  }
  EXPECT_TRUE(std::filesystem::is_fifo(fifo));
  try {
    SaveFileWhole(dir.Path(), "data\n");
    ADD_FAILURE() << "saved";
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.ErrorCode(), EISDIR);
  }
  EXPECT_EQ(dir.Entries(), 1u);
}
