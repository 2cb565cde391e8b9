// Project files: the exact text of a saved project, loading one with every
// key, the socket and the boxes the part disables, and the first activation
// that loads the last project.
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "FilesFixture.h"
#include "images/ProgMem.h"
#include "tests/services/LongPath.h"

#include <sys/stat.h>
#include <unistd.h>

namespace filestest {
namespace {

using toviku::ProjectFileName;

class Project : public FilesTest {
 protected:
  // A project's text with every key; `open` names its HEX file.
  static std::string Text(const std::string& device, const std::string& options, const std::string& targets,
                          const std::string& todo, const std::string& open) {
    return "[Main]\nPicDevice=" + device + "\n\n[Options]\n" + options + "\n[Targets]\n" + targets + "\n[ToDo]\n" +
           todo + "\n[Files]\nOpen=" + open + "\n";
  }
  // The boxes as "1" and "0", in the keys' order: targets, then steps.
  static std::string Boxes() {
    std::string s;
    for (platform::TCheckBox* b :
         {Main().PrgMemTargetCbx, Main().DataMemTargetCbx, Main().IDCodeTargetCbx, Main().ConfigTargetCbx,
          Main().ToDoReadCbx, Main().ToDoReloadCbx, Main().ToDoEraseCbx, Main().ToDoBlancCbx, Main().ToDoWriteCbx,
          Main().ToDoVerifyCbx, Main().ToDoProtectCbx})
      s += b->Checked() ? "1" : "0";
    return s;
  }
  std::string HexFile() const {
    return Put("blink.hex", Lines({Words(0, {0x2805}), Words(0x2100, {0x0042}), Words(0x2007, {0x3F18}),
                                   Words(0x2000, {1, 2, 3, 4}), ":00000001FF"}));
  }
  // Project > Load on `path`; `expect` scripts what the load shows after the dialog.
  void LoadThroughMenu(const std::string& path, const std::function<void()>& expect) {
    ws.ExpectOpenDialog().Accept(path, 2);
    expect();
    ASSERT_TRUE(ws.Click(*Main().ProjectLoadMenuItem));
  }
  void ExpectLoaded() { ws.ExpectMessage("File loaded successfully"); }
  // A part, a target, the socket and a range that a refused project must leave as they are.
  void ArrangeBeforeARefusedLoad() {
    Use("16f628a");
    Targets(true, false, false, false);
    Main().ICSPRbtn->SetChecked(true);
    Main().ProgEndMaskEdit->SetText("0123");
  }
  // What ArrangeBeforeARefusedLoad set, blank images, and the current project
  // and dialog name "before.hexprj" and "before.hex", all still there.
  void ExpectNothingChangedByTheRefusedLoad() {
    ws.VerifyExpectations();
    EXPECT_EQ(toviku::CurDev.Name, "16f628a");
    EXPECT_EQ(Main().DeviceComboBox->Text(), "16f628a");
    EXPECT_EQ(Boxes(), "10000000000");
    EXPECT_FALSE(Main().SilentCbx->Checked());
    EXPECT_TRUE(Main().ICSPRbtn->Checked());
    EXPECT_EQ(Main().ProgEndMaskEdit->Text(), "0123");
    EXPECT_EQ(ProgCell(0), "3FFF") << "its HEX file is not loaded";
    EXPECT_EQ(ProjectFileName, Path("before.hexprj"));
    EXPECT_EQ(Main().OpenDialog1->FileName(), Path("before.hex"));
    EXPECT_EQ(toviku::HexFileName, "");
  }
  // Save As is enabled by the first successful HEX load.
  static void SaveAsEnabled() { Main().SaveProjectAsMenuItem->SetEnabled(true); }
};

TEST_F(Project, SaveAsWritesEveryKeyInItsOrder) {
  Use("16f628a");
  Targets(true, false, true, false);
  const std::string hex = HexFile();
  ws.ExpectOpenDialog().Accept(hex);
  ws.ExpectMessage("File loaded successfully");
  ASSERT_TRUE(ws.Click(*Main().FileOpenMenuItem));
  ASSERT_TRUE(Main().SaveProjectAsMenuItem->Enabled());
  Main().SilentCbx->SetChecked(true);
  Main().DMFromFileCbx->SetChecked(false);
  Main().ICSPRbtn->SetChecked(true);
  Main().ToDoEraseCbx->SetChecked(true);
  Main().ToDoWriteCbx->SetChecked(true);
  Main().ToDoProtectCbx->SetChecked(true);
  Main().SaveDialog1->SetFileName(Path("kept.hex"));

  ws.ExpectSaveDialog().Accept(Path("blink.hexprj"));
  ASSERT_TRUE(ws.Click(*Main().SaveProjectAsMenuItem));
  ASSERT_EQ(ws.Dialogs().size(), 2u);
  EXPECT_EQ(ws.Dialogs()[1].fileName, hex + "prj") << "the proposed name";
  EXPECT_EQ(
      Read(Path("blink.hexprj")),
      Text("16f628a", "Silent=1\nPMFromFile=1\nDMFromFile=0\nZif=0\n", "PrgMem=1\nDataMem=0\nIDCode=0\nConfig=1\n",
           "Read=0\nReload=0\nErase=1\nBlanc=0\nWrite=1\nVerify=0\nProtect=1\n", hex));
  EXPECT_EQ(ProjectFileName, Path("blink.hexprj"));
  EXPECT_EQ(Main().SaveDialog1->FileName(), Path("kept.hex")) << "the save dialog's name is put back";
  EXPECT_EQ(Main().OpenDialog1->FileName(), hex);
  EXPECT_EQ(ws.Boxes().size(), 1u) << "no message after the save";
}

// An existing project is read first: keys the program does not write stay.
TEST_F(Project, SaveAsKeepsTheKeysItDoesNotWrite) {
  SaveAsEnabled();
  Use("16f84");
  Main().OpenDialog1->SetFileName(Path("x.hex"));
  Put("x.hexprj", "; my notes\n[Main]\nPicDevice=16f628\nComment=first board\n[Mine]\nk=v\n");
  ws.ExpectSaveDialog().Accept(Path("x.hexprj"));
  ASSERT_TRUE(ws.Click(*Main().SaveProjectAsMenuItem));
  const std::string text = Read(Path("x.hexprj"));
  EXPECT_EQ(text.substr(0, text.find("\n[Options]")),
            "; my notes\n\n[Main]\nPicDevice=16f84\nComment=first board\n\n[Mine]\nk=v\n");
  EXPECT_NE(text.find("\n[Files]\nOpen=" + Path("x.hex") + "\n"), std::string::npos);
  EXPECT_EQ(Names(), (std::vector<std::string>{"x.hexprj"}));
}

TEST_F(Project, CancellingSaveAsChangesNothing) {
  SaveAsEnabled();
  Main().SaveDialog1->SetFileName(Path("kept.hex"));
  Main().OpenDialog1->SetFileName(Path("a.hex"));
  ProjectFileName = Path("old.hexprj");
  ws.ExpectSaveDialog().Cancel();
  ASSERT_TRUE(ws.Click(*Main().SaveProjectAsMenuItem));
  EXPECT_EQ(ws.Dialogs().back().fileName, Path("a.hexprj"));
  EXPECT_EQ(Main().SaveDialog1->FileName(), Path("kept.hex"));
  EXPECT_EQ(ProjectFileName, Path("old.hexprj"));
  EXPECT_TRUE(Names().empty());
}

// A project that cannot be written is reported; what stood there stays.
TEST_F(Project, AFailingSaveLeavesWhatStoodThere) {
  SaveAsEnabled();
  Main().SaveDialog1->SetFileName(Path("kept.hex"));
  std::filesystem::create_directory(Path("p.hexprj"));
  ws.ExpectSaveDialog().Accept(Path("p.hexprj"));
  ws.ExpectException("The project was not saved: Cannot open file \"" + Path("p.hexprj") +
                     "\": Is a directory (error 21)");
  ProjectFileName = Path("before.hexprj");
  ASSERT_TRUE(ws.Click(*Main().SaveProjectAsMenuItem));
  ws.VerifyExpectations();
  EXPECT_TRUE(std::filesystem::is_empty(Path("p.hexprj")));
  EXPECT_EQ(Names(), (std::vector<std::string>{"p.hexprj"}));
  EXPECT_EQ(ProjectFileName, Path("before.hexprj")) << "not the file that was not saved";
  EXPECT_EQ(Main().SaveDialog1->FileName(), Path("kept.hex"));
}

// A file over 1 MiB in the chosen place is not read, so it is not written
// over, and the current project stays the one before.
TEST_F(Project, SaveAsOntoAFileOverTheBoundLeavesItAndTheCurrentProject) {
  SaveAsEnabled();
  Main().SaveDialog1->SetFileName(Path("kept.hex"));
  ProjectFileName = Path("before.hexprj");
  const std::string text = "[Main]\nPicDevice=16f84\n; " + std::string(1u << 20, 'n') + "\n";
  const std::string big = Put("big.hexprj", text);
  ws.ExpectSaveDialog().Accept(big);
  ws.ExpectException("The project was not saved: Cannot read file \"" + big +
                     "\": it is larger than 1 MiB, far more than any settings or project file holds (error 27)");
  ASSERT_TRUE(ws.Click(*Main().SaveProjectAsMenuItem));
  ws.VerifyExpectations();
  EXPECT_TRUE(Read(big) == text);
  EXPECT_EQ(Names(), (std::vector<std::string>{"big.hexprj"}));
  EXPECT_EQ(ProjectFileName, Path("before.hexprj"));
  EXPECT_EQ(Main().SaveDialog1->FileName(), Path("kept.hex"));
}

// A file in the chosen place that is there but cannot be read is not
// written over either; the report says the project was not saved, and why.
TEST_F(Project, SaveAsOntoAFileThatCannotBeReadSaysTheProjectWasNotSaved) {
  SaveAsEnabled();
  struct Case {
    const char* what;
    std::string reason;  // after the path
  };
  std::vector<Case> cases = {{"fifo", "it is a FIFO, not a regular file"}};
  if (::geteuid() != 0) cases.push_back({"unreadable", "Permission denied (error 13)"});  // root reads it all the same
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProjectFileName = Path("before.hexprj");
    const std::string path = Path(std::string(c.what) + ".hexprj");
    const std::string text = "[Main]\nPicDevice=16f84\n";
    if (std::string(c.what) == "fifo") {
      ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    } else {
      Put(std::string(c.what) + ".hexprj", text);
      ASSERT_EQ(::chmod(path.c_str(), 0), 0);
    }
    ws.ExpectSaveDialog().Accept(path);
    ws.ExpectException("The project was not saved: Cannot open file \"" + path + "\": " + c.reason);
    ASSERT_TRUE(ws.Click(*Main().SaveProjectAsMenuItem));
    ws.VerifyExpectations();
    EXPECT_EQ(ProjectFileName, Path("before.hexprj"));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    if (std::string(c.what) == "fifo") {
      EXPECT_TRUE(S_ISFIFO(st.st_mode));
    } else {
      EXPECT_EQ(st.st_mode & 07777, 0u);
      ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
      EXPECT_EQ(Read(path), text);
    }
  }
}

TEST_F(Project, LoadRestoresTheProjectAndLoadsItsHexFile) {
  Use("16f628a");
  const std::string hex = HexFile();
  const std::string project =
      Put("p.hexprj",
          Text("16f84", "Silent=1\nPMFromFile=0\nDMFromFile=1\nZif=1\n", "PrgMem=1\nDataMem=1\nIDCode=1\nConfig=0\n",
               "Read=0\nReload=1\nErase=0\nBlanc=1\nWrite=0\nVerify=1\nProtect=0\n", hex));
  ProjectFileName = Path("before.hexprj");
  Main().OpenDialog1->SetFileName(Path("other.hex"));
  LoadThroughMenu(project, [this] { ExpectLoaded(); });
  ASSERT_EQ(ws.Dialogs().size(), 1u);
  EXPECT_EQ(ws.Dialogs()[0].filterIndex, 2) << "\"Project Files\"";
  EXPECT_EQ(ws.Dialogs()[0].fileName, Path("before.hexprj")) << "the dialog proposes the current project";
  EXPECT_EQ(Main().OpenDialog1->FilterIndex(), 2);

  EXPECT_EQ(toviku::CurDev.Name, "16f84");
  EXPECT_EQ(Main().DeviceComboBox->Text(), "16f84");
  EXPECT_TRUE(Main().SilentCbx->Checked());
  EXPECT_FALSE(Main().PMFromFileCbx->Checked());
  EXPECT_TRUE(Main().DMFromFileCbx->Checked());
  EXPECT_TRUE(Main().ZifRbtn1->Checked());
  EXPECT_EQ(Boxes(), "11100101010");
  EXPECT_EQ(ProjectFileName, project);
  EXPECT_EQ(Main().OpenDialog1->FileName(), hex);
  EXPECT_EQ(toviku::HexFileName, hex);
  EXPECT_EQ(ProgCell(0), "2805");
  EXPECT_EQ(DataCell(0), "42");
  EXPECT_EQ(toviku::IDCode, 0x1234);
  EXPECT_EQ(Main().ProgEndMaskEdit->Text(), "03FF") << "PMFromFile off: the device's end";
  EXPECT_EQ(Main().DataEndMaskEdit->Text(), "00") << "DMFromFile on: the file's end";
}

// A project path longer than 255 bytes is saved and loaded whole: the file
// of its first 255 bytes is neither written over nor read.
TEST_F(Project, APathLongerThan255BytesIsSavedAndLoadedWhole) {
  const LongPath p(dir);
  if (!p.Usable()) GTEST_SKIP() << "the temporary folder " << dir.Path() << " leaves no room for a 255-byte cut";
  Use("16f628a");
  Targets(true, false, true, false);
  const std::string hex = HexFile();
  ws.ExpectOpenDialog().Accept(hex);
  ExpectLoaded();
  ASSERT_TRUE(ws.Click(*Main().FileOpenMenuItem));
  const std::string project = p.file + "prj";
  ws.ExpectSaveDialog().Accept(project);
  ASSERT_TRUE(ws.Click(*Main().SaveProjectAsMenuItem));
  EXPECT_NE(Read(project).find("PicDevice=16f628a\n"), std::string::npos) << Read(project);
  EXPECT_EQ(Read(p.cut), LongPath::kOtherText);
  EXPECT_EQ(ProjectFileName, project);

  Use("16f84");
  ProjectFileName = Path("before.hexprj");
  LoadThroughMenu(project, [this] { ExpectLoaded(); });
  EXPECT_EQ(toviku::CurDev.Name, "16f628a");
  EXPECT_EQ(ProjectFileName, project);
  EXPECT_EQ(Read(p.cut), LongPath::kOtherText);
}

// Absent keys take their defaults: both "From File" boxes and the ZIF socket on, the rest off.
TEST_F(Project, AbsentKeysTakeTheirDefaults) {
  Use("16f628a");
  Main().SilentCbx->SetChecked(true);
  Main().PMFromFileCbx->SetChecked(false);
  Main().DMFromFileCbx->SetChecked(false);
  Main().ICSPRbtn->SetChecked(true);
  Targets(true, true, true, true);
  Main().ToDoBlancCbx->SetChecked(true);
  const std::string hex = HexFile();
  LoadThroughMenu(Put("min.hexprj", "[Main]\nPicDevice=16f628a\n[Files]\nOpen=" + hex + "\n"),
                  [this] { ExpectLoaded(); });
  EXPECT_FALSE(Main().SilentCbx->Checked());
  EXPECT_TRUE(Main().PMFromFileCbx->Checked());
  EXPECT_TRUE(Main().DMFromFileCbx->Checked());
  EXPECT_TRUE(Main().ZifRbtn1->Checked());
  EXPECT_FALSE(Main().ICSPRbtn->Checked());
  EXPECT_EQ(Boxes(), "00000000000");
}

// A project saved with the ICSP connector loads with the ICSP button ticked:
// one of the two sockets is always chosen.
TEST_F(Project, ZifZeroTicksTheIcspButton) {
  Use("16f628a");
  const std::string hex = HexFile();
  for (bool zif : {false, true, false}) {
    SCOPED_TRACE(zif ? "Zif=1" : "Zif=0");
    LoadThroughMenu(Put("s.hexprj", Text("16f628a", std::string("Zif=") + (zif ? "1" : "0") + "\n", "PrgMem=1\n",
                                         "Write=1\n", hex)),
                    [this] { ExpectLoaded(); });
    EXPECT_EQ(Main().ZifRbtn1->Checked(), zif);
    EXPECT_EQ(Main().ICSPRbtn->Checked(), !zif);
  }
}

// A project may tick boxes the part disables (the EEPROM target and the
// erase step of a part without EEPROM, Protect without the configuration
// target); they end up unticked, and the file keeps its keys.
TEST_F(Project, BoxesThePartDisablesEndUpUnticked) {
  Use("16f628a");
  Targets(true, true, true, false);
  Main().ToDoEraseCbx->SetChecked(true);
  const std::string text =
      Text("12c508/518", "", "PrgMem=1\nDataMem=1\nIDCode=0\nConfig=0\n", "Erase=1\nWrite=1\nProtect=1\n",
           Put("p.hex", Lines({Words(0, {0x0A05}), ":00000001FF"})));
  const std::string project = Put("c508.hexprj", text);
  // no "<Data> Records NOT found": the data target is off
  LoadThroughMenu(project, [this] { ExpectLoaded(); });
  EXPECT_FALSE(Main().DataMemTargetCbx->Enabled());
  EXPECT_FALSE(Main().ToDoEraseCbx->Enabled());
  EXPECT_FALSE(Main().ToDoProtectCbx->Enabled());
  EXPECT_EQ(Boxes(), "10000000100");
  EXPECT_EQ(ProgCell(0), "0A05");
  EXPECT_EQ(Read(project), text);
}

TEST_F(Project, AProjectWithoutADeviceIsRefused) {
  Use("16f628a");
  Targets(true, false, false, false);
  Main().OpenDialog1->SetFileName(Path("a.hex"));
  const std::string project = Put("bad.hexprj", "[Main]\nPicDevice=\n[Targets]\nDataMem=1\n[Files]\nOpen=x.hex\n");
  LoadThroughMenu(project, [this] {
    ws.ExpectMessage("Failed! Not a valid project file").OfType(TMsgDlgType::mtCustom).WithButtons(platform::mbOK);
  });
  EXPECT_EQ(toviku::CurDev.Name, "16f628a");
  EXPECT_EQ(Boxes(), "10000000000");
  EXPECT_EQ(ProjectFileName, project) << "the rejected path is still the current project";
  EXPECT_EQ(Main().OpenDialog1->FileName(), project);
}

// A part that is not in the catalogue would leave the project's boxes and
// HEX file on the part selected before: the file is refused as a whole.
TEST_F(Project, AProjectNamingAnUnknownPartChangesNothing) {
  ArrangeBeforeARefusedLoad();
  const std::string hex = HexFile();
  for (const std::string& name : {std::string("16f999"), std::string("pic16f84"), std::string("16f628a/")}) {
    SCOPED_TRACE("\"" + name + "\"");
    const std::string project =
        Put("other.hexprj", Text(name, "Silent=1\nZif=1\n", "PrgMem=1\nDataMem=1\n", "Write=1\n", hex));
    ProjectFileName = Path("before.hexprj");
    Main().OpenDialog1->SetFileName(Path("before.hex"));
    LoadThroughMenu(project, [&] {
      ws.ExpectMessage("Failed! The project file " + project + " names the device \"" + name +
                       "\", which is not in the device list. Nothing was changed.")
          .OfType(TMsgDlgType::mtError)
          .WithButtons(platform::mbOK);
    });
    ExpectNothingChangedByTheRefusedLoad();
  }
}

// A project file over 1 MiB is no project: it is refused before it is read,
// and nothing changes, down to the current project and the dialog's name.
TEST_F(Project, AProjectFileOverTheBoundIsRefusedAndChangesNothing) {
  ArrangeBeforeARefusedLoad();
  const std::string hex = HexFile();
  const std::string text =
      Text("16f84", "Silent=1\nZif=1\n", "PrgMem=1\nDataMem=1\n", "Write=1\n", hex) + "; " + std::string(1u << 20, 'n');
  for (const bool sparse : {false, true}) {
    SCOPED_TRACE(sparse ? "a sparse file of 512 MiB" : "one line over 1 MiB");
    const std::string project = Put("big.hexprj", text);
    if (sparse) {
      ASSERT_EQ(::truncate(project.c_str(), off_t{512} << 20), 0);
    }
    ProjectFileName = Path("before.hexprj");
    Main().OpenDialog1->SetFileName(Path("before.hex"));
    LoadThroughMenu(project, [&] {
      ws.ExpectMessage("Failed! The project file " + project +
                       " is larger than 1 MiB, far more than a project file holds, so it was not read. Nothing was "
                       "changed.")
          .OfType(TMsgDlgType::mtError)
          .WithButtons(platform::mbOK);
    });
    ExpectNothingChangedByTheRefusedLoad();
    if (!sparse) {
      EXPECT_TRUE(Read(project) == text);
    }
    EXPECT_EQ(std::filesystem::file_size(project), sparse ? std::uintmax_t{512} << 20 : text.size());
  }
}

// Names are matched without regard to letter case, as a hand-edited file
// may spell them; the list shows the catalogue's spelling.
TEST_F(Project, ThePartsNameMatchesWithoutLetterCase) {
  Use("16f628a");
  for (const char* name : {"16F84", "16F876A/877A", "12F629/675"}) {
    SCOPED_TRACE(name);
    std::string expected = name;
    for (char& c : expected) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    LoadThroughMenu(Put("caps.hexprj", Text(name, "", "PrgMem=1\n", "", HexFile())), [this] { ExpectLoaded(); });
    ws.VerifyExpectations();
    EXPECT_EQ(toviku::CurDev.Name, expected);
    EXPECT_EQ(Main().DeviceComboBox->Text(), expected);
    EXPECT_EQ(ProgCell(0), "2805");
    SetProgCell(0, "3FFF");
  }
}

// A project's HEX file that is refused or cannot be opened is reported as
// what it is: the project applied, the images as they were.
constexpr const char* kApplied =
    "The project was applied (device, address ranges, options, targets and steps), but its HEX file was not "
    "loaded: the memory images, the configuration word and the ID code still hold what they held.";

TEST_F(Project, AProjectWhoseHexFileIsRefusedSaysItWasAppliedWithoutTheFile) {
  Use("16f628a");
  Targets(false, false, false, true);
  SetProgCell(0, "1111");
  SetDataCell(0, "22");
  toviku::ConfigWord = 0x3F00;
  toviku::IDCode = 0x4321;
  const std::string hex = Put("bad.hex", Lines({Words(0, {0x2805}), "garbage", ":00000001FF"}));
  const std::string project =
      Put("p.hexprj", Text("16f84", "Silent=1\n", "PrgMem=1\nDataMem=1\nConfig=1\n", "Write=1\n", hex));
  LoadThroughMenu(project, [&] {
    ws.ExpectMessage(hex + "\nLine 2: the byte count is not hexadecimal: column 3 holds \"r\".\n" + kApplied)
        .OfType(TMsgDlgType::mtError)
        .WithButtons(platform::mbOK);
  });
  ws.VerifyExpectations();
  EXPECT_EQ(toviku::CurDev.Name, "16f84") << "applied";
  EXPECT_EQ(Main().ProgEndMaskEdit->Text(), "03FF") << "the part's range";
  EXPECT_EQ(Boxes(), "11010000100");
  EXPECT_TRUE(Main().SilentCbx->Checked());
  EXPECT_EQ(ProjectFileName, project);
  EXPECT_EQ(Main().OpenDialog1->FileName(), hex);
  EXPECT_EQ(ProgCell(0), "1111") << "not loaded";
  EXPECT_EQ(DataCell(0), "22");
  EXPECT_EQ(toviku::ConfigWord, 0x3F00);
  EXPECT_EQ(toviku::IDCode, 0x4321);
  EXPECT_EQ(toviku::HexFileName, "");
}

// An empty "Open" key fails as a missing file does, after the settings are applied.
TEST_F(Project, AnEmptyHexFileNameFailsLikeAMissingFile) {
  Use("16f628a");
  for (const std::string& open : {std::string("\n[Files]\nOpen=\n"), std::string()}) {
    SCOPED_TRACE(open);
    Use("16f628a");
    LoadThroughMenu(Put("nohex.hexprj", "[Main]\nPicDevice=16f84\n[Targets]\nPrgMem=1\n" + open), [this] {
      ws.ExpectException("Cannot open file \"\": No such file or directory (error 2)\n" + std::string(kApplied));
    });
    ws.VerifyExpectations();
    EXPECT_EQ(toviku::CurDev.Name, "16f84");
    EXPECT_TRUE(Main().PrgMemTargetCbx->Checked());
    EXPECT_EQ(Main().OpenDialog1->FileName(), "");
    EXPECT_EQ(toviku::HexFileName, "");
  }
}

TEST_F(Project, CancellingLoadChangesNothing) {
  Main().OpenDialog1->SetFileName(Path("a.hex"));
  ProjectFileName = Path("current.hexprj");
  ws.ExpectOpenDialog().Cancel();
  ASSERT_TRUE(ws.Click(*Main().ProjectLoadMenuItem));
  EXPECT_EQ(Main().OpenDialog1->FileName(), Path("a.hex"));
  EXPECT_EQ(ProjectFileName, Path("current.hexprj"));
}

// ---- the first activation ------------------------------------------------------

class FirstActivation : public Project {
 protected:
  FirstActivation() { showMain = false; }
  std::string SettingsText() override {
    return AppFixture::SettingsText() + "[Files]\nProject=" + Path("last.hexprj") + "\n";
  }
  // The last project, of `text`, is refused at the first activation with the
  // text that follows its path, and it stays the current project; nothing of
  // it is applied.
  void ExpectRefused(const std::string& text, const std::string& why) {
    Put("last.hexprj", text);
    const std::string device(toviku::CurDev.Name);
    ws.ExpectMessage("Failed! The project file " + Path("last.hexprj") + why);
    Main().Show();
    ws.VerifyExpectations();
    EXPECT_EQ(toviku::CurDev.Name, device);
    EXPECT_FALSE(Main().ToDoWriteCbx->Checked());
    EXPECT_EQ(ProgCell(0), "3FFF");
    EXPECT_EQ(ProjectFileName, Path("last.hexprj"));
  }
};

TEST_F(FirstActivation, LoadsTheLastProjectOnce) {
  const std::string hex = HexFile();
  Put("last.hexprj", Text("16f84", "", "PrgMem=1\nConfig=1\n", "Write=1\n", hex));
  EXPECT_EQ(ProjectFileName, Path("last.hexprj"));
  EXPECT_NE(toviku::CurDev.Name, "16f84");
  ws.ExpectMessage("File loaded successfully");
  Main().Show();
  ws.VerifyExpectations();
  EXPECT_EQ(toviku::CurDev.Name, "16f84");
  EXPECT_EQ(ProgCell(0), "2805");
  EXPECT_EQ(toviku::ConfigWord, 0x3F18);

  // Switching windows does not load it again.
  SetProgCell(0, "3FFF");
  ProgMem::ProgMemForm->Show();
  ASSERT_TRUE(ws.Activate(Main()));
  ASSERT_TRUE(ws.Activate(*ProgMem::ProgMemForm));
  ASSERT_TRUE(ws.Activate(Main()));
  EXPECT_EQ(ProgCell(0), "3FFF");
  EXPECT_EQ(ws.Boxes().size(), 1u);
}

// At start-up a project with an unknown part is refused in the same way and
// stays the current project; nothing of it is applied.
TEST_F(FirstActivation, AProjectNamingAnUnknownPartIsRefused) {
  ExpectRefused(Text("16f8x", "", "PrgMem=1\n", "Write=1\n", HexFile()),
                " names the device \"16f8x\", which is not in the device list. Nothing was changed.");
}

// At start-up a project over 1 MiB is refused in the same way and stays the
// current project.
TEST_F(FirstActivation, AProjectFileOverTheBoundIsRefused) {
  const std::string text = Text("16f84", "", "PrgMem=1\n", "Write=1\n", HexFile()) + "; " + std::string(1u << 20, 'n');
  ExpectRefused(text,
                " is larger than 1 MiB, far more than a project file holds, so it was not read. Nothing was "
                "changed.");
  EXPECT_TRUE(Read(Path("last.hexprj")) == text);
}

// The settings name a project that is gone: opening it creates it empty, and
// the first activation reports it as not valid.
TEST_F(FirstActivation, AProjectThatIsGoneIsRefused) {
  ws.ExpectMessage("Failed! Not a valid project file");
  Main().Show();
  ws.VerifyExpectations();
  EXPECT_EQ(ProjectFileName, Path("last.hexprj"));
  EXPECT_EQ(Read(Path("last.hexprj")), "");
}

}  // namespace
}  // namespace filestest
