#include "platform/services/Exceptions.h"
#include "platform/services/SaveCalls.h"
#include "platform/services/TextFile.h"

#include "tests/services/LongPath.h"
#include "tests/services/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <linux/posix_acl.h>
#include <sched.h>
#include <linux/capability.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <utility>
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

std::size_t EntriesOf(const std::string& folder) {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder)) ++n;
  return n;
}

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

// A path longer than 255 bytes names its file whole: nothing is read from or
// written over the file of its first 255 bytes. One the system refuses is
// named whole in the message.
TEST(TextFiles, ALongPathIsUsedWhole) {
  TempDir dir;
  const LongPath p(dir);
  if (!p.Usable()) GTEST_SKIP() << "the temporary folder " << dir.Path() << " leaves no room for a 255-byte cut";
  SaveFileWhole(p.file, "saved\n");
  EXPECT_EQ(TempDir::Read(p.file), "saved\n");
  EXPECT_EQ(ReadAll(p.file), Lines{"saved"});
  const std::string written = p.file + ".bak";
  {
    TextWriter w(written);
    EXPECT_EQ(w.Path(), written);
    w.WriteLine("written");
    w.Close();
  }
  EXPECT_EQ(TempDir::Read(written), "written\n");
  EXPECT_EQ(TextReader(written).Path(), written);
  EXPECT_EQ(TempDir::Read(p.cut), LongPath::kOtherText);
  EXPECT_EQ(EntriesOf(p.folder), 3u);

  // A name over 255 bytes, and a path over 4095.
  const std::string longName = p.folder + "/" + std::string(256, 'n') + ".hex";
  std::string deep = p.folder;
  while (deep.size() <= 4096) deep += "/sub";
  deep += "/x.hex";
  const auto refused = [](const std::string& action, const std::string& path) {
    return action + " \"" + path + "\": " + std::strerror(ENAMETOOLONG) + " (error " + std::to_string(ENAMETOOLONG) +
           ")";
  };
  for (const std::string& path : {longName, deep}) {
    SCOPED_TRACE(path.size());
    const struct {
      std::function<void()> use;
      std::string action;
    } uses[] = {{[&] { TextReader r(path); }, "Cannot open file"},
                {[&] { TextWriter w(path); }, "Cannot create file"},
                {[&] { SaveFileWhole(path, "x\n"); }, "Cannot create file"}};
    for (const auto& u : uses) {
      try {
        u.use();
        ADD_FAILURE() << "used";
      } catch (const EInOutError& e) {
        EXPECT_EQ(e.Message(), refused(u.action, path));
        EXPECT_EQ(e.ErrorCode(), ENAMETOOLONG);
      }
    }
  }
  EXPECT_EQ(EntriesOf(p.folder), 3u);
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

constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;
constexpr uid_t kOther = 65533;  // a user who owns nothing else
constexpr gid_t kUsers = 100;    // a group shared by several users

bool Root() { return ::geteuid() == 0; }

// Who a child process runs as, when the test runs as root.
struct User {
  uid_t uid;
  gid_t gid;
  std::vector<gid_t> groups;  // supplementary groups
  bool mayChown = false;      // keeps the one privilege of giving files away
};

// Drops every privilege but that of changing a file's owner.
bool KeepOnlyChown() {
  __user_cap_header_struct head{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  data[0].permitted = data[0].effective = 1u << CAP_CHOWN;
  return ::syscall(SYS_capset, &head, data) == 0;
}

// Runs `body` in a child process, so that the limits and signal settings it
// makes end with it: as `who` when the test runs as root, for whom
// permissions hold (root passes them by), else as the runner. The result is
// the child's exit code.
int InChild(const std::function<int()>& body, const User& who) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (Root()) {
      if (who.mayChown && ::prctl(PR_SET_KEEPCAPS, 1) != 0) ::_exit(100);
      if (::setgroups(who.groups.size(), who.groups.data()) != 0 || ::setgid(who.gid) != 0 || ::setuid(who.uid) != 0)
        ::_exit(100);
      if (who.mayChown && !KeepOnlyChown()) ::_exit(100);
    }
    ::_exit(body());
  }
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 200 + WTERMSIG(status);
}

// The user nobody when the test runs as root, else the runner.
int Unprivileged(const std::function<int()>& body) { return InChild(body, User{kNobody, kNogroup, {}}); }

// The child's outcome of one save: 0 saved, 1 refused with the expected code
// (and, when given, the expected message), 2 otherwise.
int SaveExpecting(const std::string& path, const std::string& text, int code, const std::string& message = {}) {
  try {
    SaveFileWhole(path, text);
    return code == 0 ? 0 : 2;
  } catch (const EInOutError& e) {
    if (e.ErrorCode() != code || std::string(e.what()).find(path) == std::string::npos) return 2;
    return message.empty() || e.Message() == message ? 1 : 2;
  }
}

struct stat Stat(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st;
}

// A file made by the runner, with the owner, group and mode given (only root
// may give a file away; mode after owner, since the owner's change clears
// set-id bits).
void MakeFile(const std::string& path, const std::string& text, mode_t mode, uid_t uid = -1, gid_t gid = -1) {
  TempDir::Write(path, text);
  ASSERT_EQ(::chown(path.c_str(), uid, gid), 0) << path;
  ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
}

void MakeFolder(const std::string& path, mode_t mode, uid_t uid = -1, gid_t gid = -1) {
  ASSERT_EQ(::mkdir(path.c_str(), 0700), 0) << path;
  ASSERT_EQ(::chown(path.c_str(), uid, gid), 0) << path;
  ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
}

// Opens the folders a test closed again when it ends, also part-way, so that
// its scratch folder can be removed by a runner who is not root.
class Reopen {
 public:
  explicit Reopen(std::vector<std::string> folders) : folders_(std::move(folders)) {}
  ~Reopen() {
    for (const auto& f : folders_) (void)::chmod(f.c_str(), 0700);
  }
  Reopen(const Reopen&) = delete;
  Reopen& operator=(const Reopen&) = delete;

 private:
  std::vector<std::string> folders_;
};

// A group of the saver's that is not their own: users (kUsers) for the user
// nobody when root runs the test, else one of the runner's, where it has one.
std::optional<gid_t> SecondGroup() {
  if (Root()) return kUsers;
  std::vector<gid_t> groups(::getgroups(0, nullptr) + 1);
  groups.resize(std::max(0, ::getgroups(static_cast<int>(groups.size()), groups.data())));
  const auto other = std::find_if(groups.begin(), groups.end(), [](gid_t g) { return g != ::getegid(); });
  if (other == groups.end()) return std::nullopt;
  return *other;
}

std::string InPlaceMessage(const std::string& path) {
  return "Cannot write file \"" + path +
         "\": it can only be written in place, and its old text cannot be read to put back should the write fail "
         "(Permission denied, error 13)";
}

}  // namespace

// A save goes to a new file beside the old one; where the folder takes no
// new file but the old file may be written, it is written in place.
TEST(SaveFileWhole, ReplacesTheFileOrWritesItInPlaceWhereTheFolderRefusesANewOne) {
  TempDir dir;
  const std::string folder = dir.File("ro");
  std::filesystem::create_directory(folder);
  std::filesystem::permissions(dir.Path(), std::filesystem::perms::all);
  const std::string open = folder + "/open.hex", kept = folder + "/kept.hex", blind = folder + "/blind.hex";
  MakeFile(open, "old and longer than the new text\n", 0666);
  MakeFile(kept, "kept\n", 0444);    // the saver may not write it
  MakeFile(blind, "blind\n", 0222);  // the saver may write it, but not read it
  const Reopen reopen({folder});
  ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
  if (Unprivileged([&] { return ::access(folder.c_str(), X_OK) == 0 ? 0 : 1; }) != 0)
    GTEST_SKIP() << "the user nobody cannot reach " << folder << " (a private TMPDIR)";

  EXPECT_EQ(Unprivileged([&] { return SaveExpecting(open, "new\n", 0); }), 0);
  EXPECT_EQ(TempDir::Read(open), "new\n");
  EXPECT_EQ(std::filesystem::status(open).permissions(), std::filesystem::perms(0666));
  // A file the user may not write, and a new file, stay refused.
  EXPECT_EQ(Unprivileged([&] { return SaveExpecting(kept, "new\n", EACCES); }), 1);
  EXPECT_EQ(Unprivileged([&] { return SaveExpecting(folder + "/new.hex", "new\n", EACCES); }), 1);
  EXPECT_EQ(TempDir::Read(kept), "kept\n");
  // In place only where the old text could be put back.
  EXPECT_EQ(Unprivileged([&] { return SaveExpecting(blind, "new\n", EACCES, InPlaceMessage(blind)); }), 1);

  // In place, a write that fails part-way puts the old text back.
  EXPECT_EQ(Unprivileged([&] {
              std::signal(SIGXFSZ, SIG_IGN);
              rlimit small{16, 16};
              if (::setrlimit(RLIMIT_FSIZE, &small) != 0) return 3;
              return SaveExpecting(open, std::string(100, 'x'), EFBIG);
            }),
            1);
  EXPECT_EQ(TempDir::Read(open), "new\n");
  ASSERT_EQ(::chmod(folder.c_str(), 0700), 0);
  ASSERT_EQ(::chmod(blind.c_str(), 0644), 0);
  EXPECT_EQ(TempDir::Read(blind), "blind\n");
  EXPECT_EQ(std::filesystem::status(blind).permissions(), std::filesystem::perms(0644));
  EXPECT_EQ(EntriesOf(folder), 3u) << "no new file left behind";
}

// A saved file keeps its owner, group and mode: the new file is given them
// before it replaces the old one, and where it may not be, the old file is
// written in place (only where its old text can be read, to be put back).
TEST(SaveFileWhole, KeepsTheOwnerGroupAndModeOrWritesInPlace) {
  if (!Root()) GTEST_SKIP() << "files of other users and saves as them need root; the root run covers this";
  enum Outcome { Replaced, InPlace, Refused };
  const struct Case {
    const char* name;
    mode_t folderMode;
    uid_t folderUid;
    gid_t folderGid;
    mode_t fileMode;
    uid_t fileUid;
    gid_t fileGid;
    User saver;
    Outcome outcome;
  } cases[] = {
      {"root saves the file of another user", 0755, 0, 0, 06775, kNobody, kUsers, User{0, 0, {}}, Replaced},
      {"the owner saves their file of a shared group", 0777, 0, 0, 0640, kNobody, kUsers,
       User{kNobody, kNogroup, {kUsers}}, Replaced},
      {"a member of the group saves a shared file of root", 02775, 0, kUsers, 0664, 0, kUsers,
       User{kNobody, kNogroup, {kUsers}}, InPlace},
      {"a sticky folder: the world-writable file of another user", 01777, 0, 0, 0666, kOther, kOther,
       User{kNobody, kNogroup, {}}, InPlace},
      {"a sticky folder refuses the rename of a file given its owner", 01777, 0, 0, 0666, kOther, kOther,
       User{kNobody, kNogroup, {}, true}, InPlace},
      {"a shared file the member may write but not read", 0777, 0, 0, 0620, 0, kUsers,
       User{kNobody, kNogroup, {kUsers}}, Refused},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::filesystem::permissions(dir.Path(), std::filesystem::perms::all);
    const std::string folder = dir.File("shared"), file = folder + "/chip.hex";
    MakeFolder(folder, c.folderMode, c.folderUid, c.folderGid);
    MakeFile(file, "old text\n", c.fileMode, c.fileUid, c.fileGid);
    if (InChild([&] { return ::access(folder.c_str(), X_OK) == 0 ? 0 : 1; }, c.saver) != 0)
      GTEST_SKIP() << "the user nobody cannot reach " << folder << " (a private TMPDIR)";
    const struct stat before = Stat(file);

    const int saved = InChild(
        [&] {
          ::umask(0);  // the new file is made 0666: only a mode that differs needs setting
          return c.outcome == Refused ? SaveExpecting(file, "new text\n", EACCES, InPlaceMessage(file))
                                      : SaveExpecting(file, "new text\n", 0);
        },
        c.saver);
    EXPECT_EQ(saved, c.outcome == Refused ? 1 : 0);
    const struct stat after = Stat(file);
    EXPECT_EQ(TempDir::Read(file), c.outcome == Refused ? "old text\n" : "new text\n");
    EXPECT_EQ(after.st_uid, c.fileUid);
    EXPECT_EQ(after.st_gid, c.fileGid);
    EXPECT_EQ(after.st_mode & 07777, c.fileMode) << std::oct << (after.st_mode & 07777);
    EXPECT_EQ(after.st_ino != before.st_ino, c.outcome == Replaced) << "replaced rather than written in place";
    EXPECT_EQ(EntriesOf(folder), 1u) << "no new file left behind";
  }
}

// The runner's own file of a group it belongs to (not its own group) keeps
// that group: what a user who cannot switch users can check of the above.
TEST(SaveFileWhole, KeepsTheGroupOfTheRunnersFile) {
  const std::optional<gid_t> group = SecondGroup();
  if (!group) GTEST_SKIP() << "the runner belongs to no group but its own; the root run covers this";
  TempDir dir;
  std::filesystem::permissions(dir.Path(), std::filesystem::perms::all);
  const std::string file = dir.File("mine.hex");
  MakeFile(file, "old\n", 0640, Root() ? kNobody : uid_t(-1), *group);
  const struct stat before = Stat(file);
  EXPECT_EQ(InChild([&] { return SaveExpecting(file, "new\n", 0); }, User{kNobody, kNogroup, {kUsers}}), 0);
  const struct stat after = Stat(file);
  EXPECT_EQ(TempDir::Read(file), "new\n");
  EXPECT_EQ(after.st_gid, *group);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  EXPECT_NE(after.st_ino, before.st_ino) << "replaced";
}

// Through a symbolic link the file it names is saved, by a rename or in
// place as for that file itself, and the link stays.
TEST(SaveFileWhole, FollowsSymbolicLinks) {
  TempDir dir;
  std::filesystem::permissions(dir.Path(), std::filesystem::perms::all);
  const std::string links = dir.File("links"), open = dir.File("open"), closed = dir.File("closed");
  MakeFolder(links, 0777);
  MakeFolder(open, 0777);
  MakeFolder(closed, 0777);
  // The saver's files: the user nobody's when root runs the test, a.hex of a
  // group that is not the saver's own.
  const uid_t uid = Root() ? kNobody : uid_t(-1);
  const gid_t gid = Root() ? kNogroup : gid_t(-1);
  MakeFile(open + "/a.hex", "old a\n", 0640, uid, Root() ? kUsers : gid_t(-1));
  MakeFile(closed + "/b.hex", "old b\n", 0640, uid, gid);
  std::filesystem::create_symlink(open + "/a.hex", links + "/a.hex");
  std::filesystem::create_symlink("../closed/b.hex", links + "/b.hex");
  const Reopen reopen({closed, links});
  ASSERT_EQ(::chmod(closed.c_str(), 0555), 0);  // takes no new file: b.hex is written in place
  ASSERT_EQ(::chmod(links.c_str(), 0555), 0);   // nor here: the links are not replaced
  for (const char* name : {"a.hex", "b.hex"}) {
    SCOPED_TRACE(name);
    const std::string link = links + "/" + name;
    const std::string target = std::filesystem::canonical(link);
    const struct stat before = Stat(target);
    EXPECT_EQ(InChild([&] { return SaveExpecting(link, "new\n", 0); }, User{kNobody, kNogroup, {kUsers}}), 0);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(std::filesystem::canonical(link), target);
    EXPECT_EQ(TempDir::Read(target), "new\n");
    const struct stat after = Stat(target);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
  }
  EXPECT_EQ(EntriesOf(open), 1u) << "no new file left behind";
  EXPECT_EQ(EntriesOf(closed), 1u);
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

namespace {

// The save's system calls go through `change`d ones for the life of the object.
class SaveCallsChanged {
 public:
  explicit SaveCallsChanged(const std::function<void(SaveCalls&)>& change) { change(CurrentSaveCalls()); }
  ~SaveCallsChanged() { CurrentSaveCalls() = SystemSaveCalls(); }
  SaveCallsChanged(const SaveCallsChanged&) = delete;
  SaveCallsChanged& operator=(const SaveCallsChanged&) = delete;
};

// One call of a save that does not do what was asked: the n-th (from 1) of
// its kind fails with `code`, or with kShort writes half of what it was given.
struct Fault {
  enum Call { Write, Cut, Sync } call;
  int n;
  int code;
};
constexpr int kShort = 0;

// Makes the calls the faults name fail, the others work.
class FailingCalls : public SaveCallsChanged {
 public:
  explicit FailingCalls(std::vector<Fault> faults)
      : SaveCallsChanged([this](SaveCalls& calls) {
          const SaveCalls system = SystemSaveCalls();
          calls.pwrite = [this, system](int fd, const void* data, std::size_t size, off_t at) -> ssize_t {
            const int code = Next(Fault::Write);
            if (code > 0) return errno = code, -1;
            return system.pwrite(fd, data, code == kShort ? size / 2 : size, at);
          };
          calls.ftruncate = [this, system](int fd, off_t size) {
            const int code = Next(Fault::Cut);
            return code > 0 ? (errno = code, -1) : system.ftruncate(fd, size);
          };
          calls.fdatasync = [this, system](int fd) {
            const int code = Next(Fault::Sync);
            return code > 0 ? (errno = code, -1) : system.fdatasync(fd);
          };
        }),
        faults_(std::move(faults)) {}

 private:
  // The errno the call fails with, kShort for a short write, -1 when it works.
  int Next(Fault::Call call) {
    const int n = ++made_[call];
    for (const Fault& f : faults_)
      if (f.call == call && f.n == n) return f.code;
    return -1;
  }

  std::vector<Fault> faults_;
  int made_[3] = {};
};

std::string ErrnoText(int code) { return std::string(std::strerror(code)) + ", error " + std::to_string(code); }

// A folder of the saver's that takes no new file once the test's files are
// made: they are saved in place. The saver is the user nobody when root runs
// the test, else the runner; owning the folder, they may open it again.
class InPlaceSave : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::permissions(dir_.Path(), std::filesystem::perms::all);
    MakeFolder(folder_, 0777, Root() ? kNobody : uid_t(-1));
  }
  // Skips the test where the saver cannot reach the folder.
  void TakeNoNewFile() {
    ASSERT_EQ(::chmod(folder_.c_str(), 0555), 0);
    if (Unprivileged([&] { return ::access(folder_.c_str(), X_OK) == 0 ? 0 : 1; }) != 0)
      GTEST_SKIP() << "the user nobody cannot reach " << folder_ << " (a private TMPDIR)";
  }
  std::string File(const std::string& name) const { return folder_ + "/" + name; }

  TempDir dir_;
  const std::string folder_ = dir_.File("closed");
  Reopen reopen_{{folder_}};
};

}  // namespace

// A write in place that fails is put back, synced as the write is; where the
// put-back fails too, the message says that the file may be damaged.
TEST_F(InPlaceSave, AFailedWriteIsPutBackOrSaidToHaveDamagedTheFile) {
  const std::string old(60, 'o'), text(100, 'n');
  const auto plain = [&](const std::string& file, int code) {
    return "Cannot write file \"" + file + "\": " + std::strerror(code) + " (error " + std::to_string(code) + ")";
  };
  const auto damaged = [&](const std::string& file, int code, int lost) {
    return plain(file, code) +
           "; the file may now hold part of the new text, and its old text could not be put back (" + ErrnoText(lost) +
           ")";
  };
  using F = Fault;
  const struct Case {
    const char* name;
    std::vector<Fault> faults;
    int code;
    int lost;  // the put-back's errno, 0 where it works
  } cases[] = {
      {"the write fails half way", {{F::Write, 1, kShort}, {F::Write, 2, EIO}}, EIO, 0},
      {"the sync fails", {{F::Sync, 1, EIO}}, EIO, 0},
      {"the put-back's write fails too",
       {{F::Write, 1, kShort}, {F::Write, 2, EIO}, {F::Write, 3, kShort}, {F::Write, 4, ENOSPC}},
       EIO,
       ENOSPC},
      {"the cut fails, and the put-back's too", {{F::Cut, 1, EFBIG}, {F::Cut, 2, EIO}}, EFBIG, EIO},
      {"the put-back's sync fails", {{F::Write, 1, kShort}, {F::Write, 2, ENOSPC}, {F::Sync, 1, EIO}}, ENOSPC, EIO},
  };
  std::vector<std::string> files;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    files.push_back(File("chip" + std::to_string(i) + ".hex"));
    MakeFile(files.back(), old, 0666);
  }
  ASSERT_NO_FATAL_FAILURE(TakeNoNewFile());
  if (IsSkipped()) return;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const std::string& file = files[i];
    SCOPED_TRACE(c.name);
    const FailingCalls failing(c.faults);
    const std::string message = c.lost ? damaged(file, c.code, c.lost) : plain(file, c.code);
    EXPECT_EQ(Unprivileged([&] { return SaveExpecting(file, text, c.code, message); }), 1);
    if (!c.lost) {
      EXPECT_EQ(TempDir::Read(file), old);
    }
  }
  EXPECT_EQ(EntriesOf(folder_), std::size(cases)) << "no new file left behind";
}

// The file written in place is the one judged at the start: one put in its
// place in between, or a link, is refused and left as it is.
TEST_F(InPlaceSave, AFileSwappedInBeforeTheWriteIsRefusedAndLeftAlone) {
  const std::string file = File("chip.hex"), moved = File("moved.hex"), other = File("other.hex");
  const struct Case {
    const char* name;
    bool link;  // what is put in the place of `file`, moved to `moved`: a link to it, else `other`
  } cases[] = {
      {"another file", false},
      {"a link to the file first looked at", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(::chmod(folder_.c_str(), 0777), 0);
    for (const std::string& f : {file, moved, other}) (void)::unlink(f.c_str());
    MakeFile(file, "old text\n", 0666);
    MakeFile(other, "other text\n", 0666);
    ASSERT_NO_FATAL_FAILURE(TakeNoNewFile());
    if (IsSkipped()) return;
    // At the open for writing in place, the saver swaps the name.
    bool swapped = false;
    const SaveCallsChanged swapping([&](SaveCalls& calls) {
      calls.open = [&](const char* path, int flags, mode_t mode) {
        if ((flags & O_ACCMODE) == O_RDWR && !swapped) {
          swapped = ::chmod(folder_.c_str(), 0755) == 0 && ::rename(file.c_str(), moved.c_str()) == 0 &&
                    (c.link ? ::symlink(moved.c_str(), file.c_str()) : ::rename(other.c_str(), file.c_str())) == 0 &&
                    ::chmod(folder_.c_str(), 0555) == 0;
          if (!swapped) std::_Exit(3);
        }
        return ::open(path, flags, mode);
      };
    });
    EXPECT_EQ(Unprivileged([&] {
                return SaveExpecting(
                    file, "new text\n", ESTALE,
                    "Cannot write file \"" + file + "\": it was replaced by another file while being saved");
              }),
              1);
    EXPECT_EQ(TempDir::Read(moved), "old text\n");
    EXPECT_EQ(std::filesystem::is_symlink(file), c.link);
    if (!c.link) {
      EXPECT_EQ(TempDir::Read(file), "other text\n");
    }
    EXPECT_EQ(EntriesOf(folder_), c.link ? 3u : 2u) << "no new file left behind";
  }
}

namespace {

// A file's access ACL as the system stores it; none where it has none.
std::optional<std::string> AclOf(const std::string& file) {
  char buf[1024];
  const ssize_t n = ::lgetxattr(file.c_str(), "system.posix_acl_access", buf, sizeof buf);
  if (n < 0) return std::nullopt;
  return std::string(buf, static_cast<std::size_t>(n));
}

struct AclEntry {
  std::uint16_t tag, perm;
  std::uint32_t id = ACL_UNDEFINED_ID;
};

// An ACL in the system's form: a version, then entries in little-endian order.
std::string AclBytes(std::initializer_list<AclEntry> entries) {
  std::string out;
  const auto put = [&](std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
  };
  put(2, 4);
  for (const AclEntry& e : entries) {
    put(e.tag, 2);
    put(e.perm, 2);
    put(e.id, 4);
  }
  return out;
}

constexpr std::uint16_t kRw = ACL_READ | ACL_WRITE, kRwx = kRw | ACL_EXECUTE;

// user::rw- user:<kOther>:rw- group::r-- mask::rw- other::---, of mode 0660.
const std::string kNamedUserAcl = AclBytes(
    {{ACL_USER_OBJ, kRw}, {ACL_USER, kRw, kOther}, {ACL_GROUP_OBJ, ACL_READ}, {ACL_MASK, kRw}, {ACL_OTHER, 0}});

// Gives `file` the access ACL; false where its file system keeps none.
bool SetAcl(const std::string& file, const std::string& acl, const char* name = "system.posix_acl_access") {
  if (::setxattr(file.c_str(), name, acl.data(), acl.size(), 0) == 0) return true;
  EXPECT_TRUE(errno == ENOTSUP) << file << ": " << std::strerror(errno);
  return false;
}

class Umask {
 public:
  explicit Umask(mode_t mask) : old_(::umask(mask)) {}
  ~Umask() { ::umask(old_); }
  Umask(const Umask&) = delete;
  Umask& operator=(const Umask&) = delete;

 private:
  mode_t old_;
};

}  // namespace

// Over an old file, the new one is made readable by its owner alone, and
// opens to others only with the old file's rights; a new file is made as the
// umask says.
TEST(SaveFileWhole, TheNewFileIsTheUsersAloneUntilItHasTheOldOnesRights) {
  TempDir dir;
  (void)::removexattr(dir.Path().c_str(), "system.posix_acl_default");  // the umask holds
  const struct Case {
    const char* name;
    bool old;
    mode_t mode;  // the old file's
    mode_t umask, created, saved;
  } cases[] = {
      {"over a file of mode 0644", true, 0644, 0, 0600, 0644},
      {"over a file of mode 0600", true, 0600, 0, 0600, 0600},
      {"a new file", false, 0, 027, 0640, 0640},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = dir.File(std::string(c.name) + ".hex");
    if (c.old) MakeFile(file, "old\n", c.mode);
    mode_t created = 07777;
    const SaveCallsChanged watching([&](SaveCalls& calls) {
      calls.open = [&](const char* path, int flags, mode_t mode) {
        const int fd = ::open(path, flags, mode);
        struct stat st {};
        if (fd >= 0 && (flags & O_CREAT) && ::fstat(fd, &st) == 0) created = st.st_mode & 07777;
        return fd;
      };
    });
    const Umask mask(c.umask);
    SaveFileWhole(file, "new\n");
    EXPECT_EQ(created, c.created) << std::oct << created;
    EXPECT_EQ(Stat(file).st_mode & 07777, c.saved) << std::oct << (Stat(file).st_mode & 07777);
    EXPECT_EQ(TempDir::Read(file), "new\n");
  }
  EXPECT_EQ(dir.Entries(), std::size(cases)) << "no new file left behind";
}

// The new file takes the old one's access ACL, and a folder's default ACL,
// which it would take on, does not stay where the old file had none.
TEST(SaveFileWhole, KeepsTheAccessAclAndAddsNone) {
  TempDir dir;
  const std::string named = dir.File("named.hex");
  MakeFile(named, "old\n", 0660);
  if (!SetAcl(named, kNamedUserAcl)) GTEST_SKIP() << "the file system of " << dir.Path() << " keeps no ACLs";
  const std::string folder = dir.File("inherits"), plain = folder + "/plain.hex";
  MakeFolder(folder, 0777);
  ASSERT_TRUE(SetAcl(folder,
                     AclBytes({{ACL_USER_OBJ, kRwx},
                               {ACL_USER, kRwx, kOther},
                               {ACL_GROUP_OBJ, ACL_READ | ACL_EXECUTE},
                               {ACL_MASK, kRwx},
                               {ACL_OTHER, 0}}),
                     "system.posix_acl_default"));
  MakeFile(plain, "old\n", 0640);
  ASSERT_EQ(::removexattr(plain.c_str(), "system.posix_acl_access"), 0) << std::strerror(errno);
  const struct Case {
    std::string file;
    std::optional<std::string> acl;
    mode_t mode;
  } cases[] = {{named, kNamedUserAcl, 0660}, {plain, std::nullopt, 0640}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const struct stat before = Stat(c.file);
    SaveFileWhole(c.file, "new\n");
    const struct stat after = Stat(c.file);
    EXPECT_EQ(TempDir::Read(c.file), "new\n");
    EXPECT_NE(after.st_ino, before.st_ino) << "replaced";
    EXPECT_EQ(AclOf(c.file), c.acl);
    EXPECT_EQ(after.st_mode & 07777, c.mode) << std::oct << (after.st_mode & 07777);
  }
  EXPECT_EQ(EntriesOf(folder), 1u) << "no new file left behind";
}

namespace {

// False, errno set, where `text` cannot be written to `file` whole.
bool WriteProc(const std::string& file, const std::string& text) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool whole = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  const int code = errno;
  ::close(fd);
  errno = code;
  return whole;
}

// Runs `body` in a user namespace of its own that maps only the process's
// user and group, as 0 (as `unshare -r` does). Where it cannot be made, the
// errno of the step refused, which `body` may not mistake for its results.
int InUserNamespace(const std::function<int()>& body) {
  const uid_t uid = ::geteuid();
  const gid_t gid = ::getegid();
  // After a change of user the process's own /proc files are root's.
  if (::prctl(PR_SET_DUMPABLE, 1) != 0 || ::unshare(CLONE_NEWUSER) != 0 || !WriteProc("/proc/self/setgroups", "deny") ||
      !WriteProc("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
      !WriteProc("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
    return errno;
  return body();
}

// Why `who` may not make such a user namespace; empty where they may.
std::string UserNamespaceRefused(const User& who) {
  const int code = InChild([] { return InUserNamespace([] { return 0; }); }, who);
  return code == 0 ? std::string() : "user namespaces are refused here (" + ErrnoText(code) + ")";
}

// `file`, saved by `saver` in a user namespace, is written in place, with
// its owner, group, mode and ACL as they were.
void ExpectSavedInPlaceInAUserNamespace(const std::string& file, const User& saver) {
  const struct stat before = Stat(file);
  const std::optional<std::string> acl = AclOf(file);
  EXPECT_EQ(InChild([&] { return InUserNamespace([&] { return SaveExpecting(file, "new text\n", 0); }); }, saver), 0);
  const struct stat after = Stat(file);
  EXPECT_EQ(TempDir::Read(file), "new text\n");
  EXPECT_EQ(after.st_ino, before.st_ino) << "written in place";
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);
  EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
  EXPECT_EQ(AclOf(file), acl);
  EXPECT_EQ(EntriesOf(std::filesystem::path(file).parent_path()), 1u) << "no new file left behind";
}

// The saver: the user nobody, of the group users too, when root runs the
// test, else the runner.
const User kSaver{kNobody, kNogroup, {kUsers}};

}  // namespace

// In a user namespace (a rootless container), an owner, group or ACL entry
// that it does not map cannot be given to the new file: the old file is
// written in place, where it may be written.
TEST(SaveFileWhole, InAUserNamespaceAFileOfAnOwnerItDoesNotMapIsWrittenInPlace) {
  if (!Root()) GTEST_SKIP() << "a file of another user that the runner may write needs root; the root run covers this";
  if (const std::string why = UserNamespaceRefused(kSaver); !why.empty()) GTEST_SKIP() << why;
  TempDir dir;
  std::filesystem::permissions(dir.Path(), std::filesystem::perms::all);
  const std::string folder = dir.File("shared"), file = folder + "/chip.hex";
  MakeFolder(folder, 0777);  // not sticky: a new file could take the old one's place
  MakeFile(file, "old text\n", 0666, kOther, kOther);
  ExpectSavedInPlaceInAUserNamespace(file, kSaver);
}

TEST(SaveFileWhole, InAUserNamespaceAFileOfAGroupItDoesNotMapIsWrittenInPlace) {
  const std::optional<gid_t> group = SecondGroup();
  if (!group) GTEST_SKIP() << "the runner belongs to no group but its own; the root run covers this";
  if (const std::string why = UserNamespaceRefused(kSaver); !why.empty()) GTEST_SKIP() << why;
  TempDir dir;
  std::filesystem::permissions(dir.Path(), std::filesystem::perms::all);
  const std::string file = dir.File("chip.hex");
  MakeFile(file, "old text\n", 0640, Root() ? kNobody : uid_t(-1), *group);
  ExpectSavedInPlaceInAUserNamespace(file, kSaver);
}

TEST(SaveFileWhole, InAUserNamespaceAFileWhoseAclNamesAUserItDoesNotMapIsWrittenInPlace) {
  if (const std::string why = UserNamespaceRefused(kSaver); !why.empty()) GTEST_SKIP() << why;
  TempDir dir;
  std::filesystem::permissions(dir.Path(), std::filesystem::perms::all);
  const std::string file = dir.File("chip.hex");
  MakeFile(file, "old text\n", 0660, Root() ? kNobody : uid_t(-1), Root() ? kNogroup : gid_t(-1));
  if (!SetAcl(file, kNamedUserAcl)) GTEST_SKIP() << "the file system of " << dir.Path() << " keeps no ACLs";
  ExpectSavedInPlaceInAUserNamespace(file, kSaver);
}

// Through a link to a file not made yet, the save makes the file the link
// names, as any new file, and the link stays; a relative link names it from
// the link's own folder. Links in a loop name no file.
TEST(SaveFileWhole, ALinkToAFileNotMadeYetMakesThatFileAndStays) {
  TempDir dir;
  (void)::removexattr(dir.Path().c_str(), "system.posix_acl_default");  // the umask holds
  const std::string links = dir.File("links"), kept = dir.File("kept");
  MakeFolder(links, 0700);
  MakeFolder(kept, 0700);
  const struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> links;  // link, what it names
    std::string file;                                        // the file made
  } cases[] = {
      {"a link to a full path", {{"a.conf", kept + "/a.conf"}}, kept + "/a.conf"},
      {"a relative link", {{"b.conf", "../kept/b.conf"}}, kept + "/b.conf"},
      {"a link to a link", {{"c.conf", "c2.conf"}, {"c2.conf", "../kept/c.conf"}}, kept + "/c.conf"},
  };
  const Umask mask(022);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& [link, to] : c.links) std::filesystem::create_symlink(to, links + "/" + link);
    const std::string path = links + "/" + c.links.front().first;
    SaveFileWhole(path, "new\n");
    for (const auto& [link, to] : c.links) {
      EXPECT_TRUE(std::filesystem::is_symlink(links + "/" + link));
      EXPECT_EQ(std::filesystem::read_symlink(links + "/" + link), to);
    }
    EXPECT_EQ(TempDir::Read(c.file), "new\n");
    EXPECT_EQ(Stat(c.file).st_mode & 07777, 0644u) << "made as any new file";
    SaveFileWhole(path, "newer\n");
    EXPECT_EQ(TempDir::Read(c.file), "newer\n");
  }
  EXPECT_EQ(EntriesOf(links), 4u) << "only the links";
  EXPECT_EQ(EntriesOf(kept), 3u) << "no new file left behind";

  const std::string loop = links + "/loop.conf";
  std::filesystem::create_symlink("loop2.conf", loop);
  std::filesystem::create_symlink("loop.conf", links + "/loop2.conf");
  try {
    SaveFileWhole(loop, "new\n");
    ADD_FAILURE() << "saved";
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.Message(), "Cannot create file \"" + loop + "\": " + std::strerror(ELOOP) + " (error " +
                               std::to_string(ELOOP) + ")");
  }
  EXPECT_TRUE(std::filesystem::is_symlink(loop));
  EXPECT_EQ(EntriesOf(links), 6u);
}

namespace {

// The hidden names of the new files a save makes, as it opens them.
class NewFileNames : public SaveCallsChanged {
 public:
  NewFileNames()
      : SaveCallsChanged([this](SaveCalls& calls) {
          calls.open = [this](const char* path, int flags, mode_t mode) {
            if (flags & O_CREAT) names.emplace_back(path);
            return ::open(path, flags, mode);
          };
        }) {}
  std::vector<std::string> names;
};

}  // namespace

// The new file's name cannot be guessed: another user who makes the names a
// save might choose beforehand, in a folder open to all as /tmp, stops none.
// It stays beside the old file, hidden, within a name's 255 bytes.
TEST(SaveFileWhole, NamesTakenBeforehandStopNoSave) {
  TempDir dir;
  std::filesystem::permissions(dir.Path(), std::filesystem::perms::all);
  const std::string folder = dir.File("shared");
  MakeFolder(folder, 01777);
  const std::string file = folder + "/chip.hex", longFile = folder + "/" + std::string(255, 'l');
  MakeFile(file, "old\n", 0644);
  // Names of this process, numbered as a counter would give them.
  for (int n = 0; n < 2000; ++n) {
    const std::string taken = folder + "/.chip.hex.new" + std::to_string(::getpid()) + "-" + std::to_string(n);
    const int fd = ::open(taken.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0) << taken;
    ::close(fd);
    if (Root()) {
      ASSERT_EQ(::chown(taken.c_str(), kOther, kOther), 0);
    }
  }
  const NewFileNames watched;
  SaveFileWhole(file, "new\n");
  SaveFileWhole(file, "newer\n");
  SaveFileWhole(longFile, "long\n");
  EXPECT_EQ(TempDir::Read(file), "newer\n");
  EXPECT_EQ(TempDir::Read(longFile), "long\n");
  EXPECT_EQ(EntriesOf(folder), 2002u) << "no new file left behind";
  ASSERT_EQ(watched.names.size(), 3u);
  EXPECT_NE(watched.names[0], watched.names[1]);
  for (const std::string& name : watched.names) {
    SCOPED_TRACE(name);
    EXPECT_EQ(std::filesystem::path(name).parent_path(), folder);
    const std::string entry = std::filesystem::path(name).filename();
    EXPECT_EQ(entry.front(), '.');
    EXPECT_LE(entry.size(), 255u);
  }
}

// A rename over a file mounted in its place (as containers give a settings
// file) is refused, with EBUSY, or EXDEV: the file is written in place. Other
// failures of the rename leave the old file as it was.
TEST(SaveFileWhole, AFileTheRenameCannotReplaceIsWrittenInPlace) {
  TempDir dir;
  const struct Case {
    int code;
    bool inPlace;
  } cases[] = {{EBUSY, true}, {EXDEV, true}, {EIO, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const std::string file = dir.File("settings" + std::to_string(c.code) + ".conf");
    MakeFile(file, "old\n", 0640);
    const struct stat before = Stat(file);
    const SaveCallsChanged refusing(
        [&](SaveCalls& calls) { calls.rename = [&](const char*, const char*) { return errno = c.code, -1; }; });
    const std::string refused =
        "Cannot write file \"" + file + "\": " + std::strerror(c.code) + " (error " + std::to_string(c.code) + ")";
    EXPECT_EQ(SaveExpecting(file, "new\n", c.inPlace ? 0 : c.code, c.inPlace ? "" : refused), c.inPlace ? 0 : 1);
    EXPECT_EQ(TempDir::Read(file), c.inPlace ? "new\n" : "old\n");
    EXPECT_EQ(Stat(file).st_ino, before.st_ino);
    EXPECT_EQ(Stat(file).st_mode & 07777, 0640u);
  }
  EXPECT_EQ(dir.Entries(), std::size(cases)) << "no new file left behind";
}

// The same with a real file mounted over another, where the system lets the
// test make a mount namespace of its own.
TEST(SaveFileWhole, ABindMountedFileIsWrittenInPlace) {
  if (!Root()) GTEST_SKIP() << "a bind mount needs root; the root run covers this";
  TempDir dir;
  const std::string source = dir.File("source.conf"), file = dir.File("mounted.conf");
  MakeFile(source, "old\n", 0644);
  MakeFile(file, "under the mount\n", 0644);
  const int saved = InChild(
      [&] {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount(source.c_str(), file.c_str(), nullptr, MS_BIND, nullptr) != 0)
          return 3;
        return SaveExpecting(file, "new\n", 0);
      },
      User{0, 0, {}});
  if (saved == 3) GTEST_SKIP() << "mount namespaces are refused here";
  EXPECT_EQ(saved, 0);
  EXPECT_EQ(TempDir::Read(source), "new\n");
  EXPECT_EQ(TempDir::Read(file), "under the mount\n");
  EXPECT_EQ(dir.Entries(), 2u) << "no new file left behind";
}

// The new file takes the owner, group, mode and ACL of the one file judged,
// read through its descriptor: a file put in its place in between gives it
// nothing, and is not replaced.
TEST(SaveFileWhole, TheRightsComeFromTheFileJudgedAlone) {
  TempDir dir;
  const std::string file = dir.File("chip.hex"), aside = dir.File("aside.hex"), other = dir.File("other.hex");
  const struct Case {
    const char* name;
    bool putBack;  // the file judged is back in its place before the rename
  } cases[] = {{"another file while the rights are given", true}, {"another file at the rename", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::string& f : {file, aside, other}) (void)::unlink(f.c_str());
    MakeFile(file, "old text\n", 0600);
    MakeFile(other, "other text\n", 0660);
    if (!SetAcl(other, kNamedUserAcl)) GTEST_SKIP() << "the file system of " << dir.Path() << " keeps no ACLs";
    // Once the new file is made, `other` takes the place of the file judged.
    const SaveCallsChanged swapping([&](SaveCalls& calls) {
      const SaveCalls system = SystemSaveCalls();
      calls.open = [&, system](const char* path, int flags, mode_t mode) {
        if (flags & O_CREAT) {
          EXPECT_EQ(::rename(file.c_str(), aside.c_str()), 0);
          EXPECT_EQ(::rename(other.c_str(), file.c_str()), 0);
        }
        return system.open(path, flags, mode);
      };
      calls.fdatasync = [&, system](int fd) {
        if (c.putBack) {
          EXPECT_EQ(::rename(file.c_str(), other.c_str()), 0);
          EXPECT_EQ(::rename(aside.c_str(), file.c_str()), 0);
        }
        return system.fdatasync(fd);
      };
    });
    if (c.putBack) {
      SaveFileWhole(file, "new text\n");
      EXPECT_EQ(TempDir::Read(file), "new text\n");
      EXPECT_EQ(AclOf(file), std::nullopt);
      EXPECT_EQ(Stat(file).st_mode & 07777, 0600u);
      EXPECT_EQ(AclOf(other), kNamedUserAcl);
      EXPECT_EQ(TempDir::Read(other), "other text\n");
    } else {
      EXPECT_EQ(SaveExpecting(file, "new text\n", ESTALE,
                              "Cannot write file \"" + file + "\": it was replaced by another file while being saved"),
                1);
      EXPECT_EQ(TempDir::Read(file), "other text\n");
      EXPECT_EQ(AclOf(file), kNamedUserAcl);
      EXPECT_EQ(TempDir::Read(aside), "old text\n");
    }
    EXPECT_EQ(dir.Entries(), 2u) << "no new file left behind";
  }
}

// A file its owner may write but not read is judged all the same: saved by a
// rename, it keeps its mode and ACL.
TEST(SaveFileWhole, AFileThatMayBeWrittenButNotReadKeepsItsRights) {
  TempDir dir;
  std::filesystem::permissions(dir.Path(), std::filesystem::perms::all);
  const std::string folder = dir.File("mine"), file = folder + "/blind.hex";
  MakeFolder(folder, 0700, Root() ? kNobody : uid_t(-1), Root() ? kNogroup : gid_t(-1));
  MakeFile(file, "old\n", 0220, Root() ? kNobody : uid_t(-1), Root() ? kNogroup : gid_t(-1));
  const std::string acl = AclBytes({{ACL_USER_OBJ, ACL_WRITE},
                                    {ACL_USER, ACL_WRITE, kOther},
                                    {ACL_GROUP_OBJ, 0},
                                    {ACL_MASK, ACL_WRITE},
                                    {ACL_OTHER, 0}});
  if (!SetAcl(file, acl)) GTEST_SKIP() << "the file system of " << dir.Path() << " keeps no ACLs";
  if (Unprivileged([&] { return ::access(folder.c_str(), X_OK) == 0 ? 0 : 1; }) != 0)
    GTEST_SKIP() << "the user nobody cannot reach " << folder << " (a private TMPDIR)";
  const struct stat before = Stat(file);
  EXPECT_EQ(Unprivileged([&] { return SaveExpecting(file, "new\n", 0); }), 0);
  const struct stat after = Stat(file);
  EXPECT_NE(after.st_ino, before.st_ino) << "replaced";
  EXPECT_EQ(after.st_mode & 07777, 0220u);
  EXPECT_EQ(AclOf(file), acl);
  ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
  EXPECT_EQ(TempDir::Read(file), "new\n");
  EXPECT_EQ(EntriesOf(folder), 1u) << "no new file left behind";
}
