#include "platform/services/Exceptions.h"
#include "platform/services/IniFile.h"

#include "tests/services/LongPath.h"
#include "tests/services/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;

namespace {

class IniFileTest : public ::testing::Test {
 protected:
  TempDir dir;
  std::string path = dir.File(".tovik.conf");
};

}  // namespace

TEST_F(IniFileTest, MissingFileIsCreatedEmptyAtOnce) {
  ASSERT_FALSE(std::filesystem::exists(path));
  IniFile ini(path);
  ASSERT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(TempDir::Read(path), "");
  EXPECT_EQ(ini.ReadString("Main", "ComPort", "/dev/ttyS0"), "/dev/ttyS0");
  EXPECT_EQ(ini.ReadInteger("Place", "ATop", 0), 0);
  EXPECT_TRUE(ini.ReadBool("Options", "PMFromFile", true));
  EXPECT_EQ(dir.Entries(), 1u) << "no temporary file left";
}

TEST_F(IniFileTest, CreatingInAMissingFolderRaises) {
  const std::string bad = dir.File("no/such/folder/.tovik.conf");
  try {
    IniFile ini(bad);
    FAIL() << "no exception";
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.ErrorCode(), ENOENT);
    EXPECT_NE(std::string(e.what()).find(bad), std::string::npos) << e.what();
  }
}

TEST_F(IniFileTest, OpeningAFolderRaises) { EXPECT_THROW(IniFile ini(dir.Path()), EInOutError); }

TEST_F(IniFileTest, BooleansReadTrueOnlyWhenTheValueBeginsWithOne) {
  TempDir::Write(path, "[O]\na=1\nb=10\nc=true\nd=0\ne=01\nf= 1\ng=yes\n");
  IniFile ini(path);
  struct Case {
    const char* key;
    bool def;
    bool expected;
  };
  const Case cases[] = {
      {"a", false, true}, {"b", false, true},     {"c", true, false},
      {"d", true, false}, {"e", true, false},     {"f", false, true},  // value trimmed before the test
      {"g", true, false}, {"absent", true, true}, {"absent", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(ini.ReadBool("O", c.key, c.def), c.expected);
  }
}

TEST_F(IniFileTest, IntegersFallBackToTheDefault) {
  TempDir::Write(path, "[P]\ntop=520\nneg=-7\nhex=$10\nbad=12px\nblank=\nbig=99999999999\n");
  IniFile ini(path);
  EXPECT_EQ(ini.ReadInteger("P", "top", 0), 520);
  EXPECT_EQ(ini.ReadInteger("P", "neg", 0), -7);
  EXPECT_EQ(ini.ReadInteger("P", "hex", 0), 16);
  EXPECT_EQ(ini.ReadInteger("P", "bad", 3), 3);
  EXPECT_EQ(ini.ReadInteger("P", "blank", 4), 4);
  EXPECT_EQ(ini.ReadInteger("P", "big", 5), 5);
  EXPECT_EQ(ini.ReadInteger("P", "absent", 6), 6);
  EXPECT_EQ(ini.ReadInteger("Absent", "top", 8), 8);
}

TEST_F(IniFileTest, ExactTextAfterASequenceOfWrites) {
  IniFile ini(path);
  ini.WriteString("Main", "PicDevice", "16f628");
  EXPECT_EQ(TempDir::Read(path), "[Main]\nPicDevice=16f628\n") << "every write rewrites the file";
  ini.WriteInteger("Place", "ProgTop", 120);
  ini.WriteInteger("Place", "ProgLeft", -5);
  ini.WriteBool("Options", "Silent", true);
  ini.WriteBool("Options", "PMFromFile", false);
  ini.WriteString("Main", "PicDevice", "16f84a");  // replaced in place
  ini.WriteString("Files", "Project", "/tmp/a.hexprj");
  const std::string expected =
      "[Main]\nPicDevice=16f84a\n"
      "\n[Place]\nProgTop=120\nProgLeft=-5\n"
      "\n[Options]\nSilent=1\nPMFromFile=0\n"
      "\n[Files]\nProject=/tmp/a.hexprj\n";
  EXPECT_EQ(TempDir::Read(path), expected);
  EXPECT_EQ(ini.Text(), expected);

  ini.WriteString("Files", "Project", "");  // removes the key, keeps the section
  EXPECT_EQ(TempDir::Read(path),
            "[Main]\nPicDevice=16f84a\n"
            "\n[Place]\nProgTop=120\nProgLeft=-5\n"
            "\n[Options]\nSilent=1\nPMFromFile=0\n"
            "\n[Files]\n");
  EXPECT_EQ(dir.Entries(), 1u);

  IniFile again(path);  // what was written reads back
  EXPECT_EQ(again.ReadString("Main", "PicDevice", ""), "16f84a");
  EXPECT_EQ(again.ReadInteger("Place", "ProgLeft", 0), -5);
  EXPECT_TRUE(again.ReadBool("Options", "Silent", false));
  EXPECT_EQ(again.ReadString("Files", "Project", "none"), "none");
}

TEST_F(IniFileTest, EmptyWriteRemovesTheKeyAndItsDuplicates) {
  TempDir::Write(path, "[Files]\nOpen=/a.hex\nProject=/p1\nProject=/p2\n");
  IniFile ini(path);
  EXPECT_EQ(ini.ReadString("Files", "Project", ""), "/p1") << "first of duplicates";
  ini.WriteString("Files", "Project", "");
  EXPECT_EQ(ini.ReadString("Files", "Project", "gone"), "gone");
  EXPECT_EQ(TempDir::Read(path), "[Files]\nOpen=/a.hex\n");
  ini.WriteString("Files", "Absent", "");  // removing what is not there still rewrites
  EXPECT_EQ(TempDir::Read(path), "[Files]\nOpen=/a.hex\n");
}

TEST_F(IniFileTest, WriteCollapsesDuplicatesIntoTheFirst) {
  TempDir::Write(path, "[A]\nk=1\nx=2\nK=3\n");
  IniFile ini(path);
  ini.WriteString("A", "k", "9");
  EXPECT_EQ(TempDir::Read(path), "[A]\nk=9\nx=2\n");
}

TEST_F(IniFileTest, ForeignSectionsKeysAndCommentsSurviveAWrite) {
  TempDir::Write(path,
                 "; written by hand\r\n"
                 "[Brinkelmoor]\r\nShowComPad=1\r\n"
                 "\r\n\r\n"
                 "[Main]\r\nComPort=/dev/ttyUSB0\r\n# keep me\r\nUnknown = some value \r\nnot a key line\r\n"
                 "[Zeta]\nz=26");  // mixed endings, no final line end
  IniFile ini(path);
  EXPECT_TRUE(ini.ReadBool("Brinkelmoor", "ShowComPad", false));
  EXPECT_EQ(ini.ReadString("Main", "Unknown", ""), "some value");
  EXPECT_EQ(ini.ReadString("Zeta", "z", ""), "26");
  ini.WriteString("Main", "PicDevice", "16f628");
  EXPECT_EQ(TempDir::Read(path),
            "; written by hand\n"
            "\n[Brinkelmoor]\nShowComPad=1\n"
            "\n[Main]\nComPort=/dev/ttyUSB0\n# keep me\nUnknown=some value\nnot a key line\nPicDevice=16f628\n"
            "\n[Zeta]\nz=26\n");
}

TEST_F(IniFileTest, NamesMatchWithoutLetterCaseAndKeepTheirSpelling) {
  TempDir::Write(path, "[main]\ncomport=/dev/ttyS1\n");
  IniFile ini(path);
  EXPECT_EQ(ini.ReadString("Main", "ComPort", ""), "/dev/ttyS1");
  EXPECT_EQ(ini.ReadString("MAIN", "COMPORT", ""), "/dev/ttyS1");
  ini.WriteString("Main", "ComPort", "/dev/ttyS2");
  EXPECT_EQ(TempDir::Read(path), "[main]\ncomport=/dev/ttyS2\n");
}

TEST_F(IniFileTest, BlanksAroundNamesAndValuesAreTrimmed) {
  TempDir::Write(path, "  [ Main ]  \n\t PicDevice \t=\t 16f628 \n");
  IniFile ini(path);
  EXPECT_EQ(ini.ReadString("Main", "PicDevice", ""), "16f628");
  ini.WriteString("Main", "PicDevice", "  16f84  ");
  EXPECT_EQ(TempDir::Read(path), "[Main]\nPicDevice=16f84\n");
}

TEST_F(IniFileTest, DuplicateSectionsAreMergedIntoTheFirst) {
  TempDir::Write(path, "[A]\na=1\n[B]\nb=2\n[a]\nc=3\n");
  IniFile ini(path);
  EXPECT_EQ(ini.ReadString("A", "c", ""), "3");
  ini.UpdateFile();
  EXPECT_EQ(TempDir::Read(path), "[A]\na=1\nc=3\n\n[B]\nb=2\n");
}

TEST_F(IniFileTest, ValuesKeepEqualSignsAndLineBreaksCannotEnter) {
  IniFile ini(path);
  ini.WriteString("Files", "Open", "/tmp/a=b.hex");
  ini.WriteString("Files", "Evil", "/tmp/x\n[Main]\nPicDevice=bad");
  EXPECT_EQ(TempDir::Read(path), "[Files]\nOpen=/tmp/a=b.hex\nEvil=/tmp/x\n");
  IniFile again(path);
  EXPECT_EQ(again.ReadString("Files", "Open", ""), "/tmp/a=b.hex");
  EXPECT_EQ(again.ReadString("Main", "PicDevice", "none"), "none");
}

TEST_F(IniFileTest, EmptyValueInTheFileReadsAsTheDefault) {
  TempDir::Write(path, "[Main]\nPicDevice=\n");
  IniFile ini(path);
  EXPECT_EQ(ini.ReadString("Main", "PicDevice", "16f628"), "16f628");
  EXPECT_TRUE(ini.ReadBool("Main", "PicDevice", true));
}

TEST_F(IniFileTest, BinaryBytesPassThrough) {
  const std::string value = std::string("a\x01\xff\xc3\xa9", 5);
  IniFile ini(path);
  ini.WriteString("S", "k", value);
  IniFile again(path);
  EXPECT_EQ(again.ReadString("S", "k", ""), value);
}

TEST_F(IniFileTest, FileModeIsKeptAcrossARewrite) {
  TempDir::Write(path, "[A]\na=1\n");
  std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  IniFile ini(path);
  ini.WriteString("A", "a", "2");
  EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(IniFileTest, WritingThroughASymlinkReplacesItsTarget) {
  const std::string real = dir.File("real.conf");
  TempDir::Write(real, "[A]\na=1\n");
  std::filesystem::create_symlink(real, path);
  IniFile ini(path);
  ini.WriteString("A", "a", "2");
  EXPECT_TRUE(std::filesystem::is_symlink(path));
  EXPECT_EQ(TempDir::Read(real), "[A]\na=2\n");
}

// A settings file kept in another folder and linked to, before it was ever
// made: the file is made where the link points, at start-up and by every
// write, and the link stays.
TEST_F(IniFileTest, ALinkToASettingsFileNotMadeYetMakesItWhereItPoints) {
  const std::string dotfiles = dir.File("dotfiles"), real = dotfiles + "/tovik.conf";
  std::filesystem::create_directory(dotfiles);
  std::filesystem::create_symlink("dotfiles/tovik.conf", path);
  IniFile ini(path);
  EXPECT_TRUE(std::filesystem::is_symlink(path));
  EXPECT_EQ(TempDir::Read(real), "");
  ini.WriteString("A", "a", "2");
  EXPECT_TRUE(std::filesystem::is_symlink(path));
  EXPECT_EQ(TempDir::Read(real), "[A]\na=2\n");
  EXPECT_EQ(dir.Entries(), 2u);
}

// The settings path of a login of 255 characters, longer than the 255 bytes
// an old string type held, is the file read and written: nothing is made or
// read at the path's first 255 bytes.
TEST_F(IniFileTest, ASettingsPathLongerThan255BytesIsUsedWhole) {
  const std::string home = dir.File(std::string(255, 'l')), settings = home + "/.tovik.conf";
  std::filesystem::create_directory(home);
  {
    IniFile ini(settings);
    EXPECT_EQ(TempDir::Read(settings), "");
    ini.WriteString("Main", "ComPort", "/dev/ttyUSB0");
  }
  EXPECT_EQ(TempDir::Read(settings), "[Main]\nComPort=/dev/ttyUSB0\n");
  EXPECT_EQ(IniFile(settings).ReadString("Main", "ComPort", ""), "/dev/ttyUSB0");
  EXPECT_EQ(dir.Entries(), 1u) << "only the home folder";

  const LongPath p(dir);
  if (!p.Usable()) GTEST_SKIP() << "the temporary folder " << dir.Path() << " leaves no room for a 255-byte cut";
  IniFile(p.file).WriteString("A", "a", "1");
  EXPECT_EQ(TempDir::Read(p.file), "[A]\na=1\n");
  EXPECT_EQ(TempDir::Read(p.cut), LongPath::kOtherText);
}

// A write that fails half-way (the file size limit stops it, which works even
// for root) raises and leaves the old file whole, with no temporary file left.
TEST_F(IniFileTest, FailedWriteRaisesAndKeepsTheOldFile) {
  const std::string old = "[Main]\nPicDevice=16f628\n\n[Foreign]\nkeep=me\n";
  TempDir::Write(path, old);
  IniFile ini(path);

  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 16;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  int code = 0;
  try {
    ini.WriteString("Main", "PicDevice", "16f877a");
  } catch (const EInOutError& e) {
    code = e.ErrorCode();
    EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
  }
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);

  EXPECT_EQ(code, EFBIG);
  EXPECT_EQ(TempDir::Read(path), old);
  EXPECT_EQ(dir.Entries(), 1u) << "temporary file removed";
  ini.UpdateFile();  // once the disk takes it again, the change is written
  EXPECT_EQ(TempDir::Read(path), "[Main]\nPicDevice=16f877a\n\n[Foreign]\nkeep=me\n");
}

TEST_F(IniFileTest, WriteIntoAVanishedFolderRaises) {
  const std::string sub = dir.File("sub");
  std::filesystem::create_directory(sub);
  IniFile ini(sub + "/.tovik.conf");
  std::filesystem::remove_all(sub);
  EXPECT_THROW(ini.WriteBool("Options", "Silent", true), EInOutError);
}

// Found by the INI fuzz target: a lone CR used to stay inside the line and lose
// one CR at every rewrite, so the file changed each time the program saved it.
TEST_F(IniFileTest, LoneCarriageReturnsEndLinesAndRewritesAreStable) {
  TempDir::Write(path, "[Main]\rComPort=/dev/ttyUSB1\r\r\rjunk\r\r\n[Files]\r\nOpen=a.hex");
  IniFile ini(path);
  EXPECT_EQ(ini.ReadString("Main", "ComPort", ""), "/dev/ttyUSB1");
  EXPECT_EQ(ini.ReadString("Files", "Open", ""), "a.hex");
  ini.UpdateFile();
  const std::string once = TempDir::Read(path);
  EXPECT_EQ(once, "[Main]\nComPort=/dev/ttyUSB1\njunk\n\n[Files]\nOpen=a.hex\n");
  IniFile(path).UpdateFile();
  EXPECT_EQ(TempDir::Read(path), once);
}

// A detached file reads what stands there and writes nothing until its text
// is saved by the caller.
TEST_F(IniFileTest, ADetachedFileKeepsItsWritesInMemory) {
  TempDir::Write(path, "[Main]\nPicDevice=16f84\n\n[Foreign]\nkeep=me\n");
  IniFile ini = IniFile::Detached(path);
  ini.WriteString("Main", "PicDevice", "16f628a");
  ini.WriteBool("Options", "Silent", true);
  EXPECT_EQ(TempDir::Read(path), "[Main]\nPicDevice=16f84\n\n[Foreign]\nkeep=me\n");
  EXPECT_EQ(ini.Text(), "[Main]\nPicDevice=16f628a\n\n[Foreign]\nkeep=me\n\n[Options]\nSilent=1\n");

  const std::string missing = dir.File("new.hexprj");
  IniFile fresh = IniFile::Detached(missing);
  fresh.WriteString("Main", "PicDevice", "16f84");
  EXPECT_FALSE(std::filesystem::exists(missing)) << "no empty file is made";
  EXPECT_EQ(fresh.Text(), "[Main]\nPicDevice=16f84\n");
  EXPECT_THROW(IniFile::Detached(dir.Path()), EInOutError);
}

// A FIFO in the settings' place would block the start for ever.
TEST_F(IniFileTest, OnlyARegularFileIsRead) {
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  try {
    IniFile ini(path);
    ADD_FAILURE() << "opened";
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.Message(), "Cannot open file \"" + path + "\": it is a FIFO, not a regular file");
  }
}

namespace {

// A settings text of exactly `size` bytes: two keys, then a long note.
std::string TextOfSize(std::size_t size) {
  std::string text = "[Main]\nPicDevice=16f84\n; ";
  text += std::string(size - text.size() - 1, 'x');
  return text + "\n";
}

std::string TooLarge(const std::string& path) {
  return "Cannot read file \"" + path +
         "\": it is larger than 1 MiB, far more than any settings or project file holds (error 27)";
}

}  // namespace

// Up to 1 MiB a file is read; one byte more and it is refused before it is
// read, by both ways of opening it, and nothing is written over it. A sparse
// file of 512 MiB is refused as fast.
TEST_F(IniFileTest, AFileOverTheBoundIsRefusedAndLeftAsItWas) {
  ASSERT_EQ(IniFile::kMaxBytes, 1048576u);
  const std::string fits = TextOfSize(IniFile::kMaxBytes);
  TempDir::Write(path, fits);
  EXPECT_EQ(IniFile(path).ReadString("Main", "PicDevice", ""), "16f84");
  EXPECT_EQ(IniFile::Detached(path).ReadString("Main", "PicDevice", ""), "16f84");

  const std::string over = TextOfSize(IniFile::kMaxBytes + 1);
  TempDir::Write(path, over);
  for (bool detached : {false, true}) {
    SCOPED_TRACE(detached ? "Detached" : "constructor");
    try {
      if (detached)
        (void)IniFile::Detached(path);
      else
        IniFile ini(path);
      ADD_FAILURE() << "read";
    } catch (const EIniFileTooLarge& e) {
      EXPECT_EQ(e.ErrorCode(), EFBIG);
      EXPECT_EQ(e.Message(), TooLarge(path));
    }
    EXPECT_TRUE(TempDir::Read(path) == over) << "the file is as it was";
    EXPECT_EQ(dir.Entries(), 1u);
  }

  const std::string sparse = dir.File("sparse.conf");
  TempDir::Write(sparse, "[Main]\nPicDevice=16f84\n");
  ASSERT_EQ(::truncate(sparse.c_str(), off_t{512} << 20), 0);
  struct stat before {};
  ASSERT_EQ(::stat(sparse.c_str(), &before), 0);
  EXPECT_THROW(IniFile ini(sparse), EIniFileTooLarge);
  EXPECT_THROW((void)IniFile::Detached(sparse), EIniFileTooLarge);
  struct stat after {};
  ASSERT_EQ(::stat(sparse.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_size, before.st_size);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

// A file may not say how long it is, or grow while it is read: the read
// stops at the bound all the same. A process's page map is a regular file of
// size 0 that reads on for as far as its address space reaches.
TEST_F(IniFileTest, AFileThatReadsOnPastItsSizeIsRefusedAtTheBound) {
  const std::string endless = "/proc/self/pagemap";
  struct stat st {};
  if (::stat(endless.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != 0 || ::access(endless.c_str(), R_OK))
    GTEST_SKIP() << endless << " is not a readable regular file of size 0 here";
  try {
    (void)IniFile::Detached(endless);
    ADD_FAILURE() << "read";
  } catch (const EIniFileTooLarge& e) {
    EXPECT_EQ(e.Message(), TooLarge(endless));
  }
}
