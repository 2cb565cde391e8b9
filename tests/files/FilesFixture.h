// The HEX, project and calibration files of the main window: the whole
// program headless, as the shared application fixture starts it, with a
// folder of its own for the files a test writes and reads.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "main/toviku.h"
#include "platform/services/Conversions.h"
#include "platform/services/Exceptions.h"
#include "platform/services/Paths.h"
#include "tests/services/TempDir.h"
#include "tests/support/AppFixture.h"

namespace filestest {

using platform::mrCancel;
using platform::mrOk;
using platform::TMsgDlgType;

// One record line, upper case, with its checksum: count, byte address, type, data.
inline std::string Record(unsigned byteAddr, unsigned type, const std::vector<unsigned>& bytes) {
  unsigned sum = static_cast<unsigned>(bytes.size()) + (byteAddr >> 8 & 0xFF) + (byteAddr & 0xFF) + type;
  std::string s = ":" + platform::IntToHex(static_cast<int64_t>(bytes.size()), 2) +
                  platform::IntToHex(byteAddr & 0xFFFF, 4) + platform::IntToHex(type, 2);
  for (unsigned b : bytes) {
    s += platform::IntToHex(b & 0xFF, 2);
    sum += b & 0xFF;
  }
  return s + platform::IntToHex((256 - sum % 256) % 256, 2);
}

// A data record of program words from word address `wordAddr`, low byte first.
inline std::string Words(unsigned wordAddr, std::initializer_list<unsigned> words) {
  std::vector<unsigned> bytes;
  for (unsigned w : words) {
    bytes.push_back(w & 0xFF);
    bytes.push_back(w >> 8 & 0xFF);
  }
  return Record(2 * wordAddr, 0, bytes);
}

// Lines joined, each ended by a line feed.
inline std::string Lines(std::initializer_list<std::string> lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\n";
  return s;
}

class FilesTest : public apptest::AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_FALSE(toviku::OperationRunning());
    // As the event loop shows it, which is also its first activation: the
    // user reaches its controls.
    if (showMain) Main().Show();
  }

  // The part, chosen in the device list as the user does.
  void Use(const std::string& part) {
    if (Main().DeviceComboBox->Text() != part) {
      ASSERT_TRUE(ws.Pick(*Main().DeviceComboBox, part)) << part;
    }
    ASSERT_EQ(toviku::CurDev.Name, part);
  }
  // Ticks exactly these target boxes (program, data, configuration, ID).
  static void Targets(bool prog, bool data, bool config, bool id) {
    Main().PrgMemTargetCbx->SetChecked(prog);
    Main().DataMemTargetCbx->SetChecked(data);
    Main().ConfigTargetCbx->SetChecked(config);
    Main().IDCodeTargetCbx->SetChecked(id);
  }

  std::string Path(const std::string& name) const { return dir.File(name); }
  std::string Put(const std::string& name, const std::string& text) const {
    TempDir::Write(Path(name), text);
    return Path(name);
  }
  static std::string Read(const std::string& path) { return TempDir::Read(path); }
  // The names in the files' folder: a failed save leaves no new file behind.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path())) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  // LoadPicFile on `path` as the batch and the projects call it, the open
  // dialog naming the file.
  bool Load(const std::string& path, bool showResult = false) {
    Main().OpenDialog1->SetFileName(path);
    return Main().LoadPicFile(showResult);
  }
  // File > Save into `path`, the dialog answered.
  void Save(const std::string& path) {
    ws.ExpectSaveDialog().Accept(path);
    ASSERT_TRUE(ws.Click(*Main().FileSaveMenuItem));
  }
  static void SetRanges(const std::string& progStart, const std::string& progEnd, const std::string& dataStart,
                        const std::string& dataEnd) {
    Main().ProgStartMaskEdit->SetText(progStart);
    Main().ProgEndMaskEdit->SetText(progEnd);
    Main().DataStartMaskEdit->SetText(dataStart);
    Main().DataEndMaskEdit->SetText(dataEnd);
  }

  static std::string Caption(const std::string& file) {
    return std::string("tovik ") + toviku::BuildStr + " - " + file;
  }

  bool showMain = true;  // false: the test shows (and first activates) the main window itself
  TempDir dir;
};

}  // namespace filestest
