// End to end on the real window: the whole program on the Qt widgetset
// (offscreen), its port the simulated programmer's pty, used as a person
// uses it. Select "16f628a", load a file gpasm assembled, tick Program Memory
// and Configuration Word with Write and Verify, press Start and answer the
// result boxes: the chip then holds every word of the file. Fill the image
// blank, Read, Save: the saved file holds the same words.
//
// On the way it grabs the main window during the write (progress bar and
// status text) to <build>/batch-window.png, the README's picture.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "images/ProgMem.h"
#include "link/ProgrammerLink.h"
#include "main/Program.h"
#include "main/toviku.h"
#include "platform/Forms.h"
#include "platform/qt/QtWidgetset.h"
#include "tests/support/AppFixture.h"
#include "tests/support/Gpasm.h"
#include "tools/ScratchDir.h"
#include "tools/picsim/PicSim.h"

#ifndef TOVIK_GPASM
#error "TOVIK_GPASM (the path of gpasm, empty when not found) must be defined by the build"
#endif
#ifndef TOVIK_BATCH_PICTURE
#error "TOVIK_BATCH_PICTURE (where the picture of the running batch goes) must be defined by the build"
#endif

namespace {

using platform::qt::QtWidgetset;

// The program words and the configuration word of an Intel HEX file
// (extended linear address records honoured), by word address.
struct HexWords {
  std::map<unsigned, uint16_t> program;
  std::map<unsigned, uint16_t> config;  // word addresses 2000h and up
};

// The picture goes to the build folder; run by a user who may not write
// there (another user's build), to the test's own folder.
std::string PictureFile(const TempDir& own) {
  return scratch::WritableOr(TOVIK_BATCH_PICTURE, own.File("batch-window.png"));
}

bool ReadHexWords(const std::string& path, HexWords& out, std::string& error) {
  std::ifstream in(path);
  unsigned upper = 0;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() < 11 || line[0] != ':') {
      error = "bad line " + line;
      return false;
    }
    auto byte = [&](std::size_t i) { return unsigned(std::stoul(line.substr(1 + 2 * i, 2), nullptr, 16)); };
    const unsigned count = byte(0), addr = byte(1) << 8 | byte(2), type = byte(3);
    if (type == 1) return true;
    if (type == 4) {
      upper = (byte(4) << 8 | byte(5)) << 16;
      continue;
    }
    if (type != 0) continue;
    for (unsigned i = 0; i + 1 < count; i += 2) {
      const unsigned word = (upper + addr + i) / 2;
      const auto value = uint16_t(byte(4 + i) | byte(5 + i) << 8);
      (word < 0x2000 ? out.program : out.config)[word] = value;
    }
  }
  error = "no end record";
  return false;
}

// A program for the part as gpasm writes it (INHX32, with its extended
// address record): code at the reset and interrupt vectors, a table further
// up, and the configuration word.
bool Assemble(const std::string& dir, std::string& hexPath, std::string& error) {
  std::ostringstream src;
  src << "        processor 16f628a\n"
      << "        __config 0x3F18\n"
      << "        org 0x0000\n"
      << "        movlw 0x07\n        movwf 0x1F\n        goto 0x0010\n"
      << "        org 0x0004\n        retfie\n"
      << "        org 0x0010\n"
      << "        bsf 0x03, 5\n        clrf 0x06\n        bcf 0x03, 5\n        goto 0x0013\n"
      << "        org 0x0100\n";
  for (int i = 0; i < 40; ++i) src << "        dw 0x" << std::hex << (0x0A00 + 0x35 * i) % 0x4000 << "\n";
  src << "        end\n";
  const std::string asmPath = dir + "/blink.asm";
  hexPath = dir + "/blink.hex";
  const ::testing::AssertionResult ok = gpasmtest::Assemble(TOVIK_GPASM, src.str(), "inhx32", asmPath, hexPath);
  if (!ok) error = ok.message();
  return bool(ok);
}

// Steps a person takes, each when the window shows what it waits for. Every
// step polls on a timer of its own, so a step runs also inside the modal loop
// or the batch that the step before it started.
constexpr int kGiveUpMs = 60000;

class Script {
 public:
  struct Step {
    std::string name;
    std::function<bool()> ready;
    std::function<void()> act;
  };
  void Add(std::string name, std::function<bool()> ready, std::function<void()> act) {
    steps_.push_back({std::move(name), std::move(ready), std::move(act)});
  }
  void Start() {
    for (std::size_t i = 0; i < steps_.size(); ++i) {
      auto* timer = new QTimer(&owner_);
      timer->setInterval(5);
      QObject::connect(timer, &QTimer::timeout, timer, [this, i, timer] {
        if (next_ != i || !steps_[i].ready()) return;
        timer->stop();
        ++next_;
        steps_[i].act();
      });
      timer->start();
    }
    // A step that never comes fails the test instead of hanging the suite.
    QTimer::singleShot(kGiveUpMs, &owner_, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      ADD_FAILURE() << "gave up waiting for step " << next_ << ": "
                    << (next_ < steps_.size() ? steps_[next_].name : std::string("(none)"))
                    << "; in front: " << (modal ? modal->metaObject()->className() : "no modal window") << " "
                    << (qobject_cast<QMessageBox*>(modal) ? qobject_cast<QMessageBox*>(modal)->text().toStdString()
                                                          : std::string());
      if (modal) modal->close();
      platform::Application().Terminate();
    });
  }
  std::size_t Done() const { return next_; }
  std::size_t Size() const { return steps_.size(); }

 private:
  std::vector<Step> steps_;
  std::size_t next_ = 0;
  QObject owner_;
};

template <class W>
W* Widget(const platform::TComponent& c) {
  return dynamic_cast<W*>(QtWidgetset::WidgetOf(c));
}

void Click(const platform::TControl& c) {
  QWidget* w = QtWidgetset::WidgetOf(c);
  ASSERT_NE(w, nullptr) << c.Name();
  ASSERT_TRUE(w->isEnabled()) << c.Name();
  // A check box takes a click only on its box and its caption, not on the
  // rest of its width: click its box.
  if (qobject_cast<QCheckBox*>(w))
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(8, w->height() / 2));
  else
    QTest::mouseClick(w, Qt::LeftButton);
}

QMessageBox* Box() { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); }
QFileDialog* FileDialog() { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()); }

// Types text into the dialog's file name field, after what it held.
void Type(QFileDialog* d, const QString& text, bool enter) {
  auto* edit = d->findChild<QLineEdit*>("fileNameEdit");
  ASSERT_NE(edit, nullptr);
  edit->selectAll();
  QTest::keyClicks(edit, text);
  if (enter) QTest::keyClick(edit, Qt::Key_Return);
}
QString Folder(const std::string& path) { return QFileInfo(QString::fromStdString(path)).absolutePath(); }
QString Name(const std::string& path) { return QFileInfo(QString::fromStdString(path)).fileName(); }
// The dialog is in the file's folder and shows its name in the field.
bool InFolder(QFileDialog* d, const std::string& path) {
  return d && d->isVisible() && d->directory().absolutePath() == Folder(path);
}
bool Shows(QFileDialog* d, const std::string& path) {
  auto* edit = d ? d->findChild<QLineEdit*>("fileNameEdit") : nullptr;
  return InFolder(d, path) && edit && edit->text() == Name(path);
}
// Clicks the dialog's Open or Save button.
void Accept(QFileDialog* d) {
  auto* buttons = d->findChild<QDialogButtonBox*>("buttonBox");
  ASSERT_NE(buttons, nullptr);
  QPushButton* go =
      buttons->button(d->acceptMode() == QFileDialog::AcceptSave ? QDialogButtonBox::Save : QDialogButtonBox::Open);
  ASSERT_NE(go, nullptr);
  ASSERT_TRUE(go->isEnabled());
  QTest::mouseClick(go, Qt::LeftButton);
}

bool Idle() {
  toviku::TMainForm* f = toviku::MainForm;
  return !QApplication::activeModalWidget() && f && f->StartBtn->Enabled() && !toviku::OperationRunning();
}

TEST(BatchOnQt, ProgramVerifyReadBackAndSaveAsAUserDoes) {
  apptest::SettingsHome home;
  std::string hexPath, error;
  ASSERT_TRUE(Assemble(home.Dir().Path(), hexPath, error)) << error;
  HexWords file;
  ASSERT_TRUE(ReadHexWords(hexPath, file, error)) << error;
  ASSERT_EQ(file.config.count(0x2007), 1u);

  picsim::Simulator sim("16f628a");
  ASSERT_TRUE(sim.Start());
  // Slow enough per block that the picture catches the write under way.
  sim.SetBlockTime(std::chrono::milliseconds(15));
  home.Write("[Main]\nComPort=" + sim.SlavePath() + "\nPicDevice=16f84\n");
  const std::string savedPath = home.Dir().File("read-back.hex");

  platform::ResetPlatform();
  QtWidgetset ws;
  Script script;
  std::vector<std::string> boxes;
  bool pictureTaken = false, pictureSaved = false;
  const std::string picture = PictureFile(home.Dir());
  std::map<unsigned, uint16_t> chipAfterWrite;
  uint16_t chipConfig = 0;
  auto main = [] { return toviku::MainForm; };
  auto answerOk = [&] {
    boxes.push_back(Box()->text().toStdString());
    QAbstractButton* ok = Box()->button(QMessageBox::Ok);
    ASSERT_NE(ok, nullptr) << boxes.back();
    QTest::mouseClick(ok, Qt::LeftButton);
  };

  script.Add(
      "the main window is up",
      [&] {
        QWidget* w = main() ? QtWidgetset::WindowOf(*main()) : nullptr;
        return w && w->isVisible() && Idle();
      },
      [&] {
        // Pick "16f628a" from the device list's drop-down.
        auto* combo = Widget<QComboBox>(*main()->DeviceComboBox);
        ASSERT_NE(combo, nullptr);
        const int index = combo->findText("16f628a");
        ASSERT_GE(index, 0);
        combo->showPopup();
        combo->view()->setCurrentIndex(combo->model()->index(index, 0));
        QTest::keyClick(combo->view(), Qt::Key_Return);
      });
  script.Add(
      "16f628a selected", [&] { return toviku::CurDev.Name == "16f628a" && Idle(); },
      [&] {
        Click(*main()->PrgMemTargetCbx);
        Click(*main()->ConfigTargetCbx);
        QtWidgetset::ActionOf(*main()->FileOpenMenuItem)->trigger();  // File > Load
      });
  script.Add(
      "the open dialog", [&] { return FileDialog() && FileDialog()->isVisible(); },
      [&] { FileDialog()->setDirectory(Folder(hexPath)); });
  script.Add(
      "the file's folder", [&] { return InFolder(FileDialog(), hexPath); },
      [&] { Type(FileDialog(), Name(hexPath), false); });
  // As a person does: to the folder (as from the dialog's folder list), then
  // the name typed into the field, then Open.
  script.Add(
      "the file typed", [&] { return Shows(FileDialog(), hexPath); }, [&] { Accept(FileDialog()); });
  script.Add(
      "the load's result", [&] { return Box() && Box()->isVisible(); }, answerOk);
  script.Add(
      "the file is loaded", [&] { return Idle() && !toviku::HexFileName.empty(); },
      [&] {
        Click(*main()->ToDoWriteCbx);
        Click(*main()->ToDoVerifyCbx);
        Click(*main()->StartBtn);  // the batch runs inside this click
      });
  // The picture: the write well under way. Should a loaded machine let the
  // write end before a turn of this step comes, the step passes without it.
  script.Add(
      "the write under way",
      [&] {
        const auto* bar = main()->ProgressBar;
        const bool writing = main()->MsgLabel->Caption() == "Writing Program Memory ...";
        return !writing || (bar->Max() > 0 && bar->Position() * 5 >= bar->Max() * 2);
      },
      [&] {
        if (main()->MsgLabel->Caption() != "Writing Program Memory ...") return;
        pictureTaken = true;
        pictureSaved = QtWidgetset::WindowOf(*main())->grab().save(QString::fromStdString(picture));
      });
  for (int i = 0; i < 4; ++i)
    script.Add(
        "result box " + std::to_string(i + 1), [&] { return Box() && Box()->isVisible(); }, answerOk);
  script.Add(
      "the batch has ended", [&] { return Idle() && main()->MsgLabel->Caption() == "Ready..."; },
      [&] {
        for (unsigned a = 0; a <= 0x200; ++a) chipAfterWrite[a] = sim.ProgramWord(uint16_t(a));
        chipConfig = sim.ConfigWord();
        // A blank image: View > Program Memory, "3FFF" into its field, Fill.
        QtWidgetset::ActionOf(*main()->ViewProgramMemoryMenuItem)->trigger();
        ProgMem::TProgMemForm& pm = *ProgMem::ProgMemForm;
        auto* field = Widget<QLineEdit>(*pm.ProgMemMaskEdit);
        ASSERT_NE(field, nullptr);
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Home);
        QTest::keyClicks(field, "3FFF");
        Click(*pm.FillMemBtn);
        ASSERT_EQ(ProgMem::WordText(0x0000), "3FFF");
        ASSERT_EQ(ProgMem::WordText(0x0100), "3FFF");
        // Read the chip back: Read unticks the other steps.
        Click(*main()->ToDoReadCbx);
        Click(*main()->StartBtn);
      });
  script.Add(
      "the read has ended", [&] { return Idle() && main()->MsgLabel->Caption() == "Ready..."; },
      [&] { QtWidgetset::ActionOf(*main()->FileSaveMenuItem)->trigger(); });
  script.Add(
      "the save dialog", [&] { return FileDialog() && FileDialog()->isVisible(); },
      [&] { FileDialog()->setDirectory(Folder(savedPath)); });
  script.Add(
      "the folder to save in", [&] { return InFolder(FileDialog(), savedPath); },
      [&] { Type(FileDialog(), Name(savedPath), false); });
  script.Add(
      "the name typed", [&] { return Shows(FileDialog(), savedPath); }, [&] { Accept(FileDialog()); });
  script.Add(
      "saved", [&] { return Idle() && std::ifstream(savedPath).good(); },
      [&] { QtWidgetset::WindowOf(*main())->close(); });
  script.Add(
      "the exit question", [&] { return Box() && Box()->isVisible(); },
      [&] {
        boxes.push_back(Box()->text().toStdString());
        QTest::mouseClick(Box()->button(QMessageBox::Yes), Qt::LeftButton);
      });

  script.Start();
  program::MainProgram(ws);
  platform::ResetPlatform();
  sim.Stop();

  ASSERT_EQ(script.Done(), script.Size());
  EXPECT_EQ(boxes, (std::vector<std::string>{"File loaded successfully", "Program Memory Write... OK!",
                                             "Configuration Word Write... OK!", "Program Memory Verify... OK!",
                                             "Configuration Word Verify... OK!", "You really want to exit?"}));
  if (pictureTaken) {
    EXPECT_TRUE(pictureSaved) << picture;
  } else {
    std::printf("the write ended before the picture could be taken\n");
  }
  EXPECT_TRUE(sim.Violations().empty()) << sim.Violations().front();

  // Every word of the file reached the chip, and nothing else changed.
  for (unsigned a = 0; a <= 0x200; ++a) {
    const auto it = file.program.find(a);
    EXPECT_EQ(chipAfterWrite[a], it == file.program.end() ? 0x3FFF : it->second) << "word " << a;
  }
  EXPECT_EQ(chipConfig, file.config[0x2007]);

  // The file saved after the read holds the same words.
  HexWords saved;
  ASSERT_TRUE(ReadHexWords(savedPath, saved, error)) << error;
  for (const auto& [a, w] : file.program) EXPECT_EQ(saved.program[a], w) << "word " << a;
  for (const auto& [a, w] : saved.program) {
    if (!file.program.count(a)) {
      EXPECT_EQ(w, 0x3FFF) << "word " << a;
    }
  }
  EXPECT_EQ(saved.config[0x2007], file.config[0x2007]);
}

}  // namespace
