// Start-up with the settings file, the remembered positions, the exit question
// and the writes at exit, with the program on the simulated programmer.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "dialogs/comms.h"
#include "images/DataMem.h"
#include "images/ProgMem.h"
#include "link/ProgrammerLink.h"
#include "tests/life/LifeFixture.h"

namespace lifetest {
namespace {

namespace pl = ProgrammerLink;

// True only for a descriptor still open in this process. F_GETFD returns -1 for a closed one, and
// 0 or the closed handle value -1 count as not open.
bool IsOpenDescriptor(int fd) { return fd > 0 && ::fcntl(fd, F_GETFD) != -1; }

// ---- start-up -------------------------------------------------------------------

TEST_F(Life, StartUpReadsEveryKeyIntoItsPlaceAndWritesNothing) {
  // A settings text with every key start-up reads. @PTY@ is replaced by the simulator's pty path
  // before the file is written.
  const std::string text =
      "[Main]\nComPort=@PTY@\nPicDevice=16f876a/877a\n\n"
      "[Place]\nATop=11\nALeft=12\nDTop=13\nDLeft=14\nPMTop=15\nPMLeft=16\nProgTop=17\nProgLeft=18\n\n"
      "[Options]\nSilent=1\nPMFromFile=0\nDMFromFile=0\n\n"
      "[Brinkelmoor]\nShowComPad=1\n\n"
      "[Files]\nOpen=/tmp/some.hex\nProject=/tmp/some.hexprj\n";
  ASSERT_NO_FATAL_FAILURE(Start(text));
  // The program's settings path is the one the fixture's home writes to.
  EXPECT_EQ(toviku::ConfFileName, home.ConfPath());
  // ComPort names the pty, and the port opened during start-up.
  EXPECT_EQ(pl::PortName, sim.SlavePath());
  EXPECT_TRUE(pl::PortReady);
  EXPECT_TRUE(IsOpenDescriptor(pl::PortHandle));
  // Place keys map by prefix: A to the comms form, D to the data memory form, PM to the program
  // memory form and Prog to the main window. The values 11 to 18 each land in their own variable.
  EXPECT_EQ(comms::CommsFormTop, 11);
  EXPECT_EQ(comms::CommsFormLeft, 12);
  EXPECT_EQ(DataMem::DataMemFormTop, 13);
  EXPECT_EQ(DataMem::DataMemFormLeft, 14);
  EXPECT_EQ(ProgMem::ProgMemFormTop, 15);
  EXPECT_EQ(ProgMem::ProgMemFormLeft, 16);
  EXPECT_EQ(toviku::MainTop, 17);
  EXPECT_EQ(toviku::MainLeft, 18);
  // Silent=1 ticks its box, while PMFromFile=0 and DMFromFile=0 clear boxes that are ticked by
  // default.
  EXPECT_TRUE(Main().SilentCbx->Checked());
  EXPECT_FALSE(Main().PMFromFileCbx->Checked());
  EXPECT_FALSE(Main().DMFromFileCbx->Checked());
  // ShowComPad under [Brinkelmoor] both enables and shows the comm pad menu entry.
  EXPECT_TRUE(Main().SystemCommPadMenuItem->Enabled());
  EXPECT_TRUE(Main().SystemCommPadMenuItem->Visible());
  EXPECT_EQ(Main().DeviceComboBox->Text(), "16f876a/877a");
  EXPECT_EQ(toviku::CurDev.Name, "16f876a/877a");
  // Under [Files], Open feeds the open dialog's file name and Project feeds the project path.
  EXPECT_EQ(Main().OpenDialog1->FileName(), "/tmp/some.hex");
  EXPECT_EQ(toviku::ProjectFileName, "/tmp/some.hexprj");
  // For 16f876a/877a the blank word 3FFF appears in the field and in ConfigWord.
  EXPECT_EQ(Main().ConfigMaskEdit->Text(), "3FFF");
  EXPECT_EQ(toviku::ConfigWord, 0x3FFF);
  // Start-up opens neither memory view, and the form is not yet activated.
  EXPECT_FALSE(toviku::ProgMemViewShown);
  EXPECT_FALSE(toviku::DataMemViewShown);
  EXPECT_FALSE(toviku::Activated);
  // The file still equals what was written, so start-up rewrote nothing, and no box was shown.
  EXPECT_EQ(home.Text(), Pty(text)) << "start-up only reads";
  EXPECT_TRUE(ws.Boxes().empty());
}

// With only ComPort given: 16f628 is selected, Silent is off, both FromFile ticks are on, the comm
// pad is hidden, there are no file names and every stored place is 0.
TEST_F(Life, ASettingsFileWithOnlyThePortGivesEveryDefault) {
  ASSERT_NO_FATAL_FAILURE(Start());
  EXPECT_EQ(Items(*Main().DeviceComboBox), kDevices) << "the 27 named devices in catalogue order";
  EXPECT_EQ(Main().DeviceComboBox->Text(), "16f628");
  EXPECT_EQ(toviku::CurDev.Name, "16f628");
  EXPECT_FALSE(Main().SilentCbx->Checked());
  EXPECT_TRUE(Main().PMFromFileCbx->Checked());
  EXPECT_TRUE(Main().DMFromFileCbx->Checked());
  EXPECT_FALSE(Main().SystemCommPadMenuItem->Enabled());
  EXPECT_FALSE(Main().SystemCommPadMenuItem->Visible());
  EXPECT_EQ(Main().OpenDialog1->FileName(), "");
  EXPECT_EQ(toviku::ProjectFileName, "");
  EXPECT_EQ(Main().ConfigMaskEdit->Text(), "3FFF");
  for (int v : {comms::CommsFormTop, comms::CommsFormLeft, DataMem::DataMemFormTop, DataMem::DataMemFormLeft,
                ProgMem::ProgMemFormTop, ProgMem::ProgMemFormLeft, toviku::MainTop, toviku::MainLeft})
    EXPECT_EQ(v, 0);
  // The zero places are applied on show, so the main window and the program memory window open at
  // 0,0.
  ShowMain();
  EXPECT_EQ(Main().Top(), 0);
  EXPECT_EQ(Main().Left(), 0);
  ASSERT_TRUE(ws.Click(*Main().ViewProgramMemoryMenuItem));
  EXPECT_EQ(ProgMem::ProgMemForm->Top(), 0);
  EXPECT_EQ(ProgMem::ProgMemForm->Left(), 0);
}

// Start(nullopt) writes no file. The program creates an empty one, and with no ComPort it tries
// the default port, whose failure box is expected before the windows appear.
TEST_F(Life, WithoutASettingsFileAnEmptyOneIsMadeAndTheDefaultPortIsTried) {
  // The default port stands in for "/dev/ttyS0": no test opens a real port.
  beforeWindows = [&] { ExpectNoPort(home.DefaultPort()); };
  ASSERT_NO_FATAL_FAILURE(Start(std::nullopt));
  EXPECT_TRUE(home.Exists());
  EXPECT_EQ(home.Text(), "");
  EXPECT_EQ(pl::PortName, home.DefaultPort());
  EXPECT_FALSE(pl::PortReady);
  EXPECT_EQ(Main().DeviceComboBox->Text(), "16f628");
  EXPECT_EQ(Main().ConfigMaskEdit->Text(), "3FFF");
}

// Only a value whose first character is 1 shows the entry: "10" does, while "true", an empty value
// and another key name do not.
TEST_F(Life, TheCommPadEntryIsShownOnlyForAValueBeginningWithOne) {
  struct Case {
    const char* line;
    bool shown;
  };
  for (const Case c : {Case{"ShowComPad=1", true}, Case{"ShowComPad=10", true}, Case{"ShowComPad=0", false},
                       Case{"ShowComPad=true", false}, Case{"ShowComPad=", false}, Case{"Other=1", false}}) {
    SCOPED_TRACE(c.line);
    // Each case is a full start, and TearDown ends it before the next iteration starts again.
    ASSERT_NO_FATAL_FAILURE(Start(std::string("[Main]\nComPort=@PTY@\n\n[Brinkelmoor]\n") + c.line + "\n"));
    EXPECT_EQ(Main().SystemCommPadMenuItem->Enabled(), c.shown);
    EXPECT_EQ(Main().SystemCommPadMenuItem->Visible(), c.shown);
    TearDown();
  }
}

// The saved PicDevice is selected, and the field shows that part's blank word: 0FFF for the two
// 12c5 parts, 3FFF for the others here.
TEST_F(Life, TheSavedDeviceIsSelectedAndTheBlankWordFollowsItsCore) {
  struct Case {
    const char* device;
    const char* field;
  };
  for (const Case c : {Case{"16f628a", "3FFF"}, Case{"12c508/518", "0FFF"}, Case{"12c509/519", "0FFF"},
                       Case{"12f629/675", "3FFF"}, Case{"16f84", "3FFF"}}) {
    SCOPED_TRACE(c.device);
    ASSERT_NO_FATAL_FAILURE(Start(std::string("[Main]\nComPort=@PTY@\nPicDevice=") + c.device + "\n"));
    EXPECT_EQ(Main().DeviceComboBox->Text(), c.device);
    EXPECT_EQ(toviku::CurDev.Name, c.device);
    EXPECT_EQ(Main().ConfigMaskEdit->Text(), c.field);
    EXPECT_EQ(Items(*Main().DeviceComboBox), kDevices);
    TearDown();
  }
}

TEST_F(Life, ADeviceNameNoProfileCarriesFallsBackToTheDefaultDevice) {
  // Names compare exactly: a capital letter is another name.
  for (const char* name : {"16f999", "16F628A", "16f628a/"}) {
    SCOPED_TRACE(name);
    // An unknown saved name selects 16f628, index 20 of kDevices, with its oscillator list C and
    // its program end 07FF.
    ASSERT_NO_FATAL_FAILURE(Start(std::string("[Main]\nComPort=@PTY@\nPicDevice=") + name + "\n"));
    EXPECT_EQ(toviku::CurDev.Name, "16f628");
    EXPECT_EQ(Main().DeviceComboBox->Text(), "16f628");
    EXPECT_EQ(Main().DeviceComboBox->ItemIndex(), 20);
    EXPECT_EQ(Items(*Main().OscBox).back(), "ER Clockout") << "the lists are those of 16f628";
    EXPECT_EQ(Main().ProgEndMaskEdit->Text(), "07FF");
    TearDown();
  }
}

// None of these paths opens as a serial line. The failure box is expected, the handle stays -1,
// the name is kept, and the rest of start-up runs as usual.
TEST_F(Life, APortThatCannotBeOpenedIsReportedAndStartUpGoesOn) {
  // A regular file, a folder and /dev/null are no serial lines either.
  const std::string file = home.Dir().File("a-file");
  TempDir::Write(file, "");
  const std::string folder = home.Dir().Path();
  for (const std::string& port : {home.Missing(), file, folder, std::string("/dev/null")}) {
    SCOPED_TRACE(port);
    beforeWindows = [&] { ExpectNoPort(port); };
    ASSERT_NO_FATAL_FAILURE(Start("[Main]\nComPort=" + port + "\nPicDevice=16f84\n"));
    EXPECT_FALSE(pl::PortReady);
    EXPECT_EQ(pl::PortHandle, -1);
    EXPECT_EQ(pl::PortName, port);
    EXPECT_EQ(Main().DeviceComboBox->Text(), "16f84") << "start-up went on";
    EXPECT_EQ(Main().DeviceComboBox->Items.Count(), 27);
    EXPECT_EQ(Main().ConfigMaskEdit->Text(), "3FFF");
    TearDown();
  }
  // The regular file given as the port must still be empty after all four starts.
  EXPECT_EQ(TempDir::Read(file), "") << "nothing is written into a file named as the port";
}

// A 300-character tail makes the path longer than 255, so both the failure message and PortName
// carry only its first 255 characters.
TEST_F(Life, APortPathIsCutTo255Characters) {
  const std::string longPath = home.Missing() + std::string(300, 'x');
  beforeWindows = [&] { ExpectNoPort(longPath.substr(0, 255)); };
  ASSERT_NO_FATAL_FAILURE(Start("[Main]\nComPort=" + longPath + "\n"));
  EXPECT_EQ(pl::PortName, longPath.substr(0, 255));
}

// The prefix is 254 bytes, and each ö is two bytes in UTF-8. A cut at 255 would keep half of the
// first ö, so the name is cut to the 254 bytes instead.
TEST_F(Life, APortPathFromTheSettingsIsCutBeforeACharacterTheCutWouldSplit) {
  const std::string start = home.Missing() + std::string(254 - home.Missing().size(), 'x');
  ASSERT_EQ(start.size(), 254u);
  beforeWindows = [&] { ExpectNoPort(start); };
  ASSERT_NO_FATAL_FAILURE(Start("[Main]\nComPort=" + start + "öö\n"));
  EXPECT_EQ(pl::PortName, start);
}

// Each show places the window from MainTop and MainLeft, so a move while hidden (to 300, 400) is
// undone by the next show.
TEST_F(Life, TheMainWindowOpensAtItsRememberedPlaceOnEveryShow) {
  ASSERT_NO_FATAL_FAILURE(Start("[Main]\nComPort=@PTY@\n\n[Place]\nProgTop=30\nProgLeft=45\n"));
  ShowMain();
  EXPECT_EQ(Main().Top(), 30);
  EXPECT_EQ(Main().Left(), 45);
  Main().Hide();
  Main().SetTop(300);
  Main().SetLeft(400);
  ShowMain();
  EXPECT_EQ(Main().Top(), 30);
  EXPECT_EQ(Main().Left(), 45);
}

// "ten" and "1.5" both read as 0, while "-20" is taken as it stands.
TEST_F(Life, APositionThatIsNoNumberReadsAsZero) {
  ASSERT_NO_FATAL_FAILURE(Start("[Main]\nComPort=@PTY@\n\n[Place]\nProgTop=ten\nProgLeft=-20\nATop=1.5\n"));
  EXPECT_EQ(toviku::MainTop, 0);
  EXPECT_EQ(toviku::MainLeft, -20);
  EXPECT_EQ(comms::CommsFormTop, 0);
}

// ---- settings that cannot be kept --------------------------------------------------

std::string NotCreated(const std::string& path) {
  return "The settings file " + path + " cannot be created. Settings will not be saved.";
}

// Warning for a settings file that exists but cannot be read. The reason is the system's text with
// its error number, for example "Permission denied (error 13)".
std::string NotRead(const std::string& path, const std::string& reason) {
  return "The settings file " + path + " cannot be read: " + reason + ". Settings will not be saved.";
}

// A settings file that is there but cannot be read is named as such, and the
// exit leaves it exactly as it was.
TEST_F(Life, ASettingsFileThatIsThereButCannotBeReadIsSaidSoAndLeftAlone) {
  // Two kinds of unreadable file: a FIFO in the file's place, and a regular file with mode 0.
  struct Case {
    const char* what;
    std::string reason;
  };
  std::vector<Case> cases = {{"fifo", "it is a FIFO, not a regular file"}};
  if (::geteuid() != 0) cases.push_back({"unreadable", "Permission denied (error 13)"});  // root reads it all the same
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh folder per case, so the FIFO or the mode-0 file is its only entry.
    std::filesystem::remove_all(home.Folder());
    std::filesystem::create_directories(home.Folder());
    const std::string text = "[Main]\nComPort=/dev/ttyS7\n";
    if (std::string(c.what) == "fifo") {
      ASSERT_EQ(::mkfifo(home.ConfPath().c_str(), 0600), 0);
    } else {
      TempDir::Write(home.ConfPath(), text);
      ASSERT_EQ(::chmod(home.ConfPath().c_str(), 0), 0);
    }
    // The file is not read, so ComPort=/dev/ttyS7 never applies. The default port is tried and
    // fails after the warning.
    beforeWindows = [&] {
      ws.ExpectMessage(NotRead(home.ConfPath(), c.reason)).OfType(TMsgDlgType::mtWarning).WithButtons(mbOK);
      ExpectNoPort(home.DefaultPort());
    };
    ASSERT_NO_FATAL_FAILURE(Start(std::nullopt));
    EXPECT_EQ(pl::PortName, home.DefaultPort()) << "the defaults";
    ShowMain();
    // Exit with Yes, then check that the file was neither replaced nor written: it is still a
    // FIFO, or still mode 0 with its original text once it is readable again.
    ASSERT_NO_FATAL_FAILURE(CloseAnswering(mrYes));
    struct stat st {};
    ASSERT_EQ(::stat(home.ConfPath().c_str(), &st), 0);
    if (std::string(c.what) == "fifo") {
      EXPECT_TRUE(S_ISFIFO(st.st_mode));
    } else {
      EXPECT_EQ(st.st_mode & 07777, 0u);
      // Reading the text back needs a mode that lets the owner read.
      ASSERT_EQ(::chmod(home.ConfPath().c_str(), 0600), 0);
      EXPECT_EQ(TempDir::Read(home.ConfPath()), text);
    }
    TearDown();
  }
}

// Each root makes root + login + "/.tovik.conf" unusable: the root folder is missing, a regular
// file stands where the login's folder would be, or a folder stands at the file's path.
TEST_F(Life, ASettingsRootThatCannotHoldTheFileWarnsOnceAndTheRunGoesOnWithDefaults) {
  // As root every folder is writable, so the unusable roots here are ones no
  // one can create the file under: a missing folder, a file in place of the
  // login's folder, a folder in place of the file.
  const std::string login = pl::GetLoginName();
  // The trailing slash is needed because roots are joined to the login name by plain
  // concatenation.
  const std::string fileAsHome = home.Dir().File("file-home") + "/";
  std::filesystem::create_directories(fileAsHome);
  TempDir::Write(fileAsHome + login, "");
  const std::string folderAsFile = home.Dir().File("folder-file") + "/";
  // create_directories builds the whole chain, so a directory sits exactly where the settings file
  // would be.
  std::filesystem::create_directories(folderAsFile + login + "/.tovik.conf");
  for (const std::string& root : {home.Dir().File("missing") + "/", fileAsHome, folderAsFile}) {
    SCOPED_TRACE(root);
    toviku::SettingsRoot = root;
    const std::string conf = root + login + "/.tovik.conf";
    beforeWindows = [&] {
      toviku::SettingsRoot = root;
      // A folder in the file's place is there, so it is not "created" but not readable.
      ws.ExpectMessage(root == folderAsFile ? NotRead(conf, "Is a directory (error 21)") : NotCreated(conf))
          .OfType(TMsgDlgType::mtWarning)
          .WithButtons(mbOK);
      ExpectNoPort(home.DefaultPort());
    };
    ASSERT_NO_FATAL_FAILURE(Start(std::nullopt));
    // ConfFileName still names the unusable path while the run goes on with the defaults.
    EXPECT_EQ(toviku::ConfFileName, conf);
    EXPECT_EQ(Main().DeviceComboBox->Text(), "16f628");
    EXPECT_TRUE(Main().PMFromFileCbx->Checked());
    EXPECT_EQ(Main().ConfigMaskEdit->Text(), "3FFF");
    // The port is opened from the menu; the exit then writes nothing and still closes it.
    ShowMain();
    // The port is pointed at the pty and opened from the menu, so the exit has an open handle to
    // close.
    pl::PortName = sim.SlavePath();
    ExpectPlain("Communication Port " + sim.SlavePath() + " initialised...");
    ASSERT_TRUE(ws.Click(*Main().SystemInitPortMenuItem));
    const int fd = pl::PortHandle;
    ASSERT_TRUE(IsOpenDescriptor(fd));
    // Yes ends the run: the handle closes, and no regular file appears at the path.
    ASSERT_NO_FATAL_FAILURE(CloseAnswering(mrYes));
    EXPECT_TRUE(Application().Terminated());
    EXPECT_FALSE(IsOpenDescriptor(fd));
    EXPECT_FALSE(std::filesystem::is_regular_file(conf));
    // None of the boxes shown during the run came from an exception.
    for (const ShownBox& b : ws.Boxes()) {
      EXPECT_FALSE(b.isException) << b.text;
    }
    TearDown();
    // Puts back the root the fixture uses, for the next case and for the final teardown.
    toviku::SettingsRoot = home.Root();
  }
  // No case created the missing root folder.
  EXPECT_FALSE(std::filesystem::exists(home.Dir().File("missing")));
}

// During the run the file is replaced by a folder of the same name, so the exit's write fails. A
// warning follows the exit question, and the port is still closed.
TEST_F(Life, SettingsThatCanNoLongerBeWrittenAtExitAreReportedAndThePortStillCloses) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ShowMain();
  const int fd = pl::PortHandle;
  std::filesystem::remove_all(home.Folder());
  std::filesystem::create_directories(home.Folder() + "/.tovik.conf");  // a folder where the file was
  ws.ExpectMessage("You really want to exit?").Answer(mrYes);
  ws.ExpectMessage("The settings file " + home.ConfPath() + " cannot be written. Settings are not saved.")
      .OfType(TMsgDlgType::mtWarning)
      .WithButtons(mbOK);
  ASSERT_TRUE(ws.CloseByFrame(Main()));
  EXPECT_TRUE(Application().Terminated());
  EXPECT_FALSE(IsOpenDescriptor(fd));
  // The handle variable is reset to -1 as well as the descriptor being closed.
  EXPECT_EQ(pl::PortHandle, -1);
}

// What a settings file over 1 MiB is to start-up and exit: not read, one
// warning, the defaults, and nothing written over it, byte for byte.
std::string TooLargeAtStart(const std::string& path) {
  return "The settings file " + path +
         " is larger than 1 MiB, far more than a settings file holds, so it was not read. The defaults are used, "
         "and settings will not be saved over it.";
}

// A settings text that names the port and other values, padded with a note
// to `size` bytes.
std::string PaddedSettings(const std::string& pty, std::size_t size) {
  // Pads with a comment line of 'n's so the text is exactly size bytes: size minus the header
  // length minus 1 'n's, plus the final newline. size must exceed the header length.
  std::string text = "[Main]\nComPort=" + pty + "\nPicDevice=16f84\n\n[Options]\nSilent=1\n\n; ";
  text += std::string(size - text.size() - 1, 'n');
  return text + "\n";
}

// Inode, size and modification time. Equal stamps show the file was neither replaced by a new one
// nor rewritten in place.
struct FileStamp {
  ino_t ino;
  off_t size;
  timespec mtime;
};
FileStamp Stamp(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return {st.st_ino, st.st_size, st.st_mtim};
}
void ExpectSameStamp(const FileStamp& a, const FileStamp& b) {
  EXPECT_EQ(a.ino, b.ino);
  EXPECT_EQ(a.size, b.size);
  EXPECT_EQ(a.mtime.tv_sec, b.mtime.tv_sec);
  EXPECT_EQ(a.mtime.tv_nsec, b.mtime.tv_nsec);
}

// Two oversized files: one a single byte past 1 MiB, and one extended to 512 MiB with holes.
// Neither is read, so start-up uses the defaults and tries the default port.
TEST_F(Life, ASettingsFileOverTheBoundIsNeitherReadNorWrittenOver) {
  for (const bool sparse : {false, true}) {
    SCOPED_TRACE(sparse ? "a sparse file of 512 MiB" : "one byte over 1 MiB");
    std::string text;
    beforeWindows = [&] {
      // (1u << 20) + 1 is 1048577 bytes, one past the bound.
      text = PaddedSettings(sim.SlavePath(), (1u << 20) + 1);
      home.Write(text);
      if (sparse) {
        // Extends the same file to 512 MiB without writing the bytes, so the size alone must get
        // it rejected.
        ASSERT_EQ(::truncate(home.ConfPath().c_str(), off_t{512} << 20), 0);
      }
      ws.ExpectMessage(TooLargeAtStart(home.ConfPath())).OfType(TMsgDlgType::mtWarning).WithButtons(mbOK);
      ExpectNoPort(home.DefaultPort());
    };
    ASSERT_NO_FATAL_FAILURE(Start(""));
    // The stamp is taken after start-up, and the exit must leave it identical.
    const FileStamp before = Stamp(home.ConfPath());
    EXPECT_EQ(pl::PortName, home.DefaultPort());
    EXPECT_FALSE(pl::PortReady);
    EXPECT_EQ(Main().DeviceComboBox->Text(), "16f628");
    EXPECT_FALSE(Main().SilentCbx->Checked());
    ShowMain();
    // A device change gives the exit something to save, which the bound must still stop.
    ASSERT_TRUE(ws.Pick(*Main().DeviceComboBox, "16f628a"));
    ASSERT_NO_FATAL_FAILURE(CloseAnswering(mrYes));
    EXPECT_TRUE(Application().Terminated());
    // The exit adds no box of its own beyond these three.
    EXPECT_EQ(ws.Boxes().size(), 3u) << "the warning, the port, the exit question";
    ExpectSameStamp(Stamp(home.ConfPath()), before);
    if (!sparse) {
      // The bytes are compared only in the 1 MiB case; the 512 MiB file is checked by its stamp
      // alone.
      EXPECT_TRUE(home.Text() == text) << "the file is as it was, byte for byte";
    }
    // The folder holds one entry, so no temporary or backup file was left beside the settings
    // file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(home.Folder()), {}), 1) << "no new file beside it";
    TearDown();
  }
}

// A file that has grown past the bound during the run is not written over at exit.
TEST_F(Life, ASettingsFileThatGrewPastTheBoundIsNotWrittenOverAtExit) {
  // Starts on a small file, which is then replaced by one past the bound during the run. The exit
  // shows its own wording of the warning and writes nothing.
  ASSERT_NO_FATAL_FAILURE(Start());
  ShowMain();
  const std::string text = PaddedSettings(sim.SlavePath(), (1u << 20) + 1);
  home.Write(text);
  const FileStamp before = Stamp(home.ConfPath());
  ws.ExpectMessage("You really want to exit?").Answer(mrYes);
  ws.ExpectMessage("The settings file " + home.ConfPath() +
                   " is larger than 1 MiB, far more than a settings file holds. Settings are not saved over it.")
      .OfType(TMsgDlgType::mtWarning)
      .WithButtons(mbOK);
  ASSERT_TRUE(ws.CloseByFrame(Main()));
  EXPECT_TRUE(Application().Terminated());
  ExpectSameStamp(Stamp(home.ConfPath()), before);
  EXPECT_TRUE(home.Text() == text);
}

// ---- exit ------------------------------------------------------------------------------

TEST_F(Life, TheExitWritesTheSettingsFileInItsOrder) {
  // A plain run's exit writes the sections in the order Main, Place, Options, with the main
  // window's place keys first.
  ASSERT_NO_FATAL_FAILURE(Start());
  ShowMain();
  ASSERT_NO_FATAL_FAILURE(CloseAnswering(mrYes));
  // The Comm Pad was never shown: its definition's place is saved.
  EXPECT_EQ(home.Text(), Pty("[Main]\nComPort=@PTY@\nPicDevice=16f628\n\n"
                             "[Place]\nProgTop=0\nProgLeft=0\nATop=520\nALeft=739\n\n"
                             "[Options]\nSilent=0\nPMFromFile=1\nDMFromFile=1\n"));
}

// Unknown keys, a foreign section and a leading comment line survive the exit; only the program's
// own keys change.
TEST_F(Life, TheExitSavesWhatTheRunChangedAndKeepsWhatItDoesNotUse) {
  const std::string text =
      "; kept\n[Main]\nComPort=@PTY@\nPicDevice=16f84\nExtra=kept too\n\n"
      "[Place]\nDTop=5\nDLeft=6\nPMTop=7\nPMLeft=8\n\n"
      "[Foreign]\nKey=value\n\n"
      "[Files]\nOpen=/old.hex\nProject=/old.hexprj\n";
  ASSERT_NO_FATAL_FAILURE(Start(text));
  toviku::ProjectFileName.clear();  // no project to load at the first activation
  ShowMain();
  toviku::ProjectFileName = "/new.hexprj";  // as a project save would leave it
  Main().SetTop(100);
  Main().SetLeft(200);
  ASSERT_TRUE(ws.Pick(*Main().DeviceComboBox, "16f628a"));
  ASSERT_TRUE(ws.Click(*Main().SilentCbx));
  ASSERT_TRUE(ws.Click(*Main().DMFromFileCbx));
  Main().OpenDialog1->SetFileName("/new.hex");
  // The program memory window is opened from the View menu and moved; the
  // data memory window is not, so its keys stay as they were.
  ASSERT_TRUE(ws.Click(*Main().ViewProgramMemoryMenuItem));
  // UserMoved takes left then top, so 31 and 32 end up as PMLeft=31 and PMTop=32.
  ProgMem::ProgMemForm->UserMoved(31, 32);
  // Closed by its frame, so the moved place is recorded.
  ws.CloseByFrame(*ProgMem::ProgMemForm);
  // The comms form is shown and moved, so its place is saved as ATop=42 and ALeft=41.
  comms::CommsForm->Show();
  comms::CommsForm->UserMoved(41, 42);
  pl::PortName = "/somewhere/else";  // "ComPort" is never written at exit
  ASSERT_NO_FATAL_FAILURE(CloseAnswering(mrYes));
  // Expected: a blank line after the leading comment, the existing Place keys in their order with
  // the new ones appended, [Files] rewritten where it stood, and [Options] added as a new last
  // section.
  EXPECT_EQ(home.Text(), Pty("; kept\n\n[Main]\nComPort=@PTY@\nPicDevice=16f628a\nExtra=kept too\n\n"
                             "[Place]\nDTop=5\nDLeft=6\nPMTop=32\nPMLeft=31\nProgTop=100\nProgLeft=200\n"
                             "ATop=42\nALeft=41\n\n"
                             "[Foreign]\nKey=value\n\n"
                             "[Files]\nOpen=/new.hex\nProject=/new.hexprj\n\n"
                             "[Options]\nSilent=1\nPMFromFile=1\nDMFromFile=0\n"));
}

// A cleared project path removes the Project line, while an empty open-dialog name leaves Open as
// it was read.
TEST_F(Life, AnEmptyProjectRemovesItsKeyAndNoChosenHexFileLeavesOpenAlone) {
  ASSERT_NO_FATAL_FAILURE(Start("[Main]\nComPort=@PTY@\n\n[Files]\nOpen=/kept.hex\nProject=/gone.hexprj\n"));
  toviku::ProjectFileName.clear();
  Main().OpenDialog1->SetFileName("");
  ShowMain();
  ASSERT_NO_FATAL_FAILURE(CloseAnswering(mrYes));
  const std::string text = home.Text();
  EXPECT_NE(text.find("[Files]\nOpen=/kept.hex\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("Project="), std::string::npos) << text;
}

// Three answers times two ways to close. Closing the box without a button ends the program just as
// Yes does.
TEST_F(Life, TheExitQuestionDecidesWhetherTheProgramEnds) {
  struct Case {
    const char* name;
    TModalResult answer;
    bool ends;
  };
  for (const Case c : {Case{"Yes", mrYes, true}, Case{"No", mrNo, false}, Case{"no answer", mrNone, true}}) {
    for (bool byMenu : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (byMenu ? " after File > Quit" : " after the frame"));
      ASSERT_NO_FATAL_FAILURE(Start());
      ShowMain();
      const std::string before = home.Text();
      const int fd = pl::PortHandle;
      // The same question comes whether the menu or the frame asks to close.
      ws.ExpectMessage("You really want to exit?")
          .OfType(TMsgDlgType::mtInformation)
          .WithButtons(mbYesNo)
          .Answer(c.answer);
      if (byMenu)
        ASSERT_TRUE(ws.Click(*Main().FileQuitMenuItem));
      else
        ASSERT_TRUE(ws.CloseByFrame(Main()));
      // The window, termination, descriptor and file all follow the answer, and No keeps each as
      // it was.
      EXPECT_EQ(Application().Terminated(), c.ends);
      EXPECT_EQ(Main().Showing(), !c.ends);
      EXPECT_EQ(IsOpenDescriptor(fd), !c.ends) << "the descriptor is closed at exit only";
      if (c.ends)
        EXPECT_NE(home.Text(), before) << "the settings were written";
      else
        EXPECT_EQ(home.Text(), before) << "No leaves the file untouched";
      TearDown();
    }
  }
}

// While a ChipOperation object lives, closing is refused with a warning instead of the question.
// Once the object is destroyed at the end of the block, closing works again.
TEST_F(Life, TheMainWindowDoesNotCloseWhileAnOperationRuns) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ShowMain();
  const std::string before = home.Text();
  {
    toviku::ChipOperation running;
    ws.ExpectMessage("An operation is running. Let it end, or Stop and Abort it, before you exit.")
        .OfType(TMsgDlgType::mtWarning)
        .WithButtons(mbOK);
    ASSERT_TRUE(ws.CloseByFrame(Main()));
    // Confirms the warning was the only box, so the question never came.
    ws.VerifyExpectations();  // no exit question
    EXPECT_TRUE(Main().Showing());
    EXPECT_FALSE(Application().Terminated());
    EXPECT_TRUE(IsOpenDescriptor(pl::PortHandle));
    EXPECT_EQ(home.Text(), before);
  }
  ASSERT_NO_FATAL_FAILURE(CloseAnswering(mrYes));
  EXPECT_TRUE(Application().Terminated());
}

// A second start on the file the first exit wrote reads back the device, its blank word 0FFF, the
// Silent tick and the main window's top.
TEST_F(Life, TheNextStartUsesWhatTheExitSaved) {
  ASSERT_NO_FATAL_FAILURE(Start("[Main]\nComPort=@PTY@\nPicDevice=16f84\n"));
  ShowMain();
  ASSERT_TRUE(ws.Pick(*Main().DeviceComboBox, "12c509/519"));
  ASSERT_TRUE(ws.Click(*Main().SilentCbx));
  Main().SetTop(77);
  ASSERT_NO_FATAL_FAILURE(CloseAnswering(mrYes));
  const std::string saved = home.Text();

  // The next start of the program, on the file as the exit left it.
  platform::ResetPlatform();
  headless::Headless next;
  program::InitModules();
  Application().Initialize(next);
  program::CreateWindows();
  EXPECT_EQ(pl::PortName, sim.SlavePath());
  EXPECT_TRUE(pl::PortReady);
  EXPECT_EQ(Main().DeviceComboBox->Text(), "12c509/519");
  EXPECT_EQ(Main().ConfigMaskEdit->Text(), "0FFF");
  EXPECT_TRUE(Main().SilentCbx->Checked());
  EXPECT_EQ(toviku::MainTop, 77);
  // The second start leaves the file as the exit wrote it.
  EXPECT_EQ(home.Text(), saved);
  next.VerifyExpectations();
  platform::ResetPlatform();
}

}  // namespace
}  // namespace lifetest
