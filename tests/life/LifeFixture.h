// The whole program started by each test itself, on a settings text of the
// test's choosing ("@PTY@" stands for the simulator's pty path), and ended
// through the exit question.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/comms.h"
#include "platform/Dialogs.h"
#include "tests/support/AppFixture.h"

namespace lifetest {

using namespace platform;
using platform::headless::Expectation;
using platform::headless::ShownBox;

inline std::string Replace(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

class Life : public apptest::AppFixture {
 protected:
  void SetUp() override {}  // each test starts the program with its own settings

  // Starts the program; no text means no settings file at all.
  void Start(std::optional<std::string> text = "[Main]\nComPort=@PTY@\n") {
    ws.ClearRecords();
    writeSettings = text.has_value();
    text_ = text.value_or("");
    AppFixture::SetUp();
  }
  std::string SettingsText() override { return Pty(text_); }
  void BeforeWindows() override {
    if (beforeWindows) beforeWindows();
  }
  std::string Pty(const std::string& text) const { return Replace(text, "@PTY@", sim.SlavePath()); }

  // Shows the main window, as the event loop does first.
  void ShowMain() { Main().Show(); }
  // Closes the main window by its frame and answers the exit question.
  void CloseAnswering(TModalResult answer) {
    Expectation& e = ws.ExpectMessage("You really want to exit?")
                         .OfType(TMsgDlgType::mtInformation)
                         .WithButtons(mbYesNo)
                         .Answer(answer);
    if (answer == mrNone) e.ClosedWithoutButton();
    ASSERT_TRUE(ws.CloseByFrame(Main()));
  }
  // The plain box with one OK button.
  void ExpectPlain(const std::string& text) { ws.ExpectMessage(text).OfType(TMsgDlgType::mtCustom).WithButtons(mbOK); }
  void ExpectNoPort(const std::string& path) { ExpectPlain(path + " Not initialised"); }

  static std::vector<std::string> Items(const TComboBox& c) { return c.Items.Lines(); }

  std::function<void()> beforeWindows;  // scripts the boxes start-up shows

 private:
  std::string text_;
};

// The 27 named devices in catalogue order.
inline const std::vector<std::string> kDevices = {"12c508/518",
                                                  "12c509/519",
                                                  "12f629/675",
                                                  "12ce673",
                                                  "12ce674",
                                                  "16c554",
                                                  "16c558",
                                                  "16c61/71",
                                                  "16c62",
                                                  "16c62A/62B/72/72A",
                                                  "16c63/63A/73A/73B",
                                                  "16c64",
                                                  "16c65/74",
                                                  "16c65A/65B/74A/74B",
                                                  "16c73",
                                                  "16f83",
                                                  "16c84",
                                                  "16f84",
                                                  "16c710",
                                                  "16c711",
                                                  "16f628",
                                                  "16f628a",
                                                  "16f630/676",
                                                  "16f873/874",
                                                  "16f876/877",
                                                  "16f873a/874a",
                                                  "16f876a/877a"};

}  // namespace lifetest
