// The test widgetset: no windows. Tests drive the user's actions through it,
// script the answers of message boxes, file dialogs and modal forms in the
// order they are expected, and read the record of every box shown. A box,
// dialog or modal form that nobody expected is a test failure (ADD_FAILURE)
// and is answered "none" / cancelled. Timers run on the steady clock, shifted
// by AdvanceClock, inside ProcessMessages only.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/Widgetset.h"

namespace platform::headless {

using Clock = std::chrono::steady_clock;

// One box as it was shown, with the answer it got.
struct ShownBox {
  std::string text;
  std::string caption;
  TMsgDlgType type = TMsgDlgType::mtCustom;
  TMsgDlgButtons buttons = mbOK;
  bool isException = false;
  TModalResult answer = mrNone;
};

// One file dialog as it was run.
struct ShownDialog {
  bool save = false;
  std::string title;
  std::string filter;
  int filterIndex = 0;   // at the time it opened
  std::string fileName;  // preset at the time it opened
  bool accepted = false;
  std::string answer;  // the path given when accepted
};

class Headless;

// One scripted answer; built by Headless::Expect... and refined by chaining.
class Expectation {
 public:
  enum class What { Box, FileDialog, Modal };

  // Boxes.
  Expectation& OfType(TMsgDlgType t) {
    type_ = t;
    return *this;
  }
  Expectation& WithButtons(TMsgDlgButtons b) {
    buttons_ = b;
    return *this;
  }
  Expectation& Containing() {
    contains_ = true;
    return *this;
  }  // text is a part of the box's text
  Expectation& Answer(TModalResult r) {
    answer_ = r;
    return *this;
  }
  Expectation& ClosedWithoutButton() {
    answer_ = mrNone;
    return *this;
  }
  // File dialogs.
  Expectation& Accept(const std::string& path, int filterIndex = 0) {
    accept_ = true;
    path_ = path;
    filterIndex_ = filterIndex;
    return *this;
  }
  Expectation& Cancel() {
    accept_ = false;
    return *this;
  }
  std::string Describe() const;

 private:
  friend class Headless;
  What what_ = What::Box;
  std::string text_;  // box text, dialog title (empty: any), form class
  bool contains_ = false;
  bool exception_ = false;  // must be the application's exception report
  std::optional<TMsgDlgType> type_;
  std::optional<TMsgDlgButtons> buttons_;
  TModalResult answer_ = mrOk;
  bool save_ = false;
  bool accept_ = false;
  std::string path_;
  int filterIndex_ = 0;
  std::function<void(TForm&)> during_;
};

class Headless : public Widgetset {
 public:
  Headless();
  // Checks that every expectation was used, then leaves the application in a
  // fresh state if it was bound to this widgetset.
  ~Headless() override;

  // ---- scripted answers, consumed in order --------------------------------
  // A box with exactly this text (answer OK unless told otherwise).
  Expectation& ExpectMessage(const std::string& text);
  // The application's report of an exception with this message.
  Expectation& ExpectException(const std::string& message);
  Expectation& ExpectOpenDialog(const std::string& title = "");
  Expectation& ExpectSaveDialog(const std::string& title = "");
  // A modal showing of a form of this class: `during` runs inside it (it
  // may click, type, close); then, if the showing still runs, the form gets
  // `result` as its ModalResult (mrNone: the script must end it itself).
  Expectation& ExpectModal(const std::string& formClass, std::function<void(TForm&)> during = {},
                           TModalResult result = mrNone);
  // Fails the test for every expectation and posted action not yet used, and forgets them.
  void VerifyExpectations();
  size_t PendingExpectations() const { return expected_.size(); }

  // ---- the user's input while the program is busy ---------------------------
  // Queued input, as a click the user makes while a handler runs its own
  // event loop: `action` (typically ws.Click(...)) runs inside a later
  // ProcessMessages, before that pass's due timers. Posts are delivered in
  // order, at most one per pass, so the program takes a turn between two.
  void Post(std::function<void()> action);
  // The same, delivered at the first pass at which `ready` holds (tested only
  // once every earlier post is delivered).
  void PostWhen(std::function<bool()> ready, std::function<void()> action);
  size_t PendingPosts() const { return posted_.size(); }

  // ---- records -------------------------------------------------------------
  const std::vector<ShownBox>& Boxes() const { return boxes_; }
  const std::vector<ShownDialog>& Dialogs() const { return dialogs_; }
  const std::vector<std::string>& Modals() const { return modals_; }  // form classes, in order
  void ClearRecords();
  // Widgetset notifications seen so far for a property, and the last one.
  size_t Changes(Prop p) const { return changeCount_[static_cast<size_t>(p)]; }
  const TComponent* LastChanged() const { return lastChanged_; }
  int LastCol() const { return lastCol_; }
  int LastRow() const { return lastRow_; }
  size_t ProcessCount() const { return processCount_; }  // ProcessMessages passes, waits included
  size_t WaitCount() const { return waitCount_; }
  // How often RepaintControl painted this control at once.
  size_t Repaints(const TControl& c) const;

  // ---- the user's actions; each fails the test when the control refused ----
  bool Click(TControl& c);
  bool Click(TMenuItem& m);
  bool Type(TEdit& e, std::string_view chars);  // KeyDown + KeyPress per character
  bool KeyDown(TEdit& e, uint16_t key, TShiftState shift = 0);
  bool KeyPress(TEdit& e, char key);
  bool SetCursor(TEdit& e, int pos);
  // A mouse drag from `anchor` to `caret` (a double-click selects so too);
  // Ctrl+A and the clipboard keys are KeyDown(e, 'A', ssCtrl) and so on.
  bool Select(TEdit& e, int anchor, int caret);
  bool Pick(TComboBox& c, int index);
  bool Pick(TComboBox& c, const std::string& item);
  bool KeyPress(TComboBox& c, char key);
  bool Type(TComboBox& c, std::string_view chars);
  bool SelectCell(TStringGrid& g, int col, int row);
  bool Step(TUpDown& u, TUDBtnType button);
  bool CloseByFrame(TForm& f);
  bool PressKey(TForm& f, uint16_t key);  // VK_ESCAPE, VK_RETURN
  bool Activate(TForm& f);

  // ---- event loop and clock -------------------------------------------------
  // What Run's main loop does: the script runs the whole session.
  void SetMainLoop(std::function<void()> session) { session_ = std::move(session); }
  Clock::time_point Now() const { return Clock::now() + offset_; }
  // Moves this widgetset's clock forward without waiting.
  void AdvanceClock(std::chrono::milliseconds ms) { offset_ += ms; }
  // Advances the clock and processes messages once.
  void AdvanceAndProcess(std::chrono::milliseconds ms);
  // Simulated time: when no timer is due, each ProcessMessages first moves the
  // clock to the earliest one, so waits on timers end at once (off by default).
  void SetInstantTimers(bool on) { instant_ = on; }
  // Processes messages until `done` holds or this clock passed `limit` from
  // now; true when `done` held.
  bool ProcessUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);
  bool TimerScheduled(const TTimer& t) const { return due_.count(const_cast<TTimer*>(&t)) != 0; }
  void SetScreen(ScreenSize s) { screen_ = s; }

  // ---- Widgetset -------------------------------------------------------------
  void FormCreated(TForm& form) override;
  void FormDestroyed(TForm& form) override;
  void PropertyChanged(TComponent& c, Prop p, int col, int row) override;
  void RepaintControl(TControl& c) override;
  void ShowForm(TForm& form) override;
  void HideForm(TForm& form) override;
  void RunModal(TForm& form) override;
  void ProcessMessages() override;
  // Sleeps on the steady clock until the earliest timer is due or a posted
  // action can be delivered, then runs one ProcessMessages. In instant mode
  // the clock jumps to the timer instead. A PostWhen whose condition does not
  // hold yet is looked at again every millisecond (it may wait on
  // another thread, such as the simulator). With nothing scheduled at all
  // nothing can ever come: it sleeps one millisecond and returns, so a test
  // that scripted too little hangs idle instead of spinning.
  void WaitAndProcessMessages() override;
  void RunMainLoop() override;
  void Terminate() override;
  TModalResult ShowMessageBox(const MessageBoxRequest& box) override;
  FileDialogAnswer ExecuteFileDialog(const TFileDialog& dialog) override;
  void TimerChanged(TTimer& timer) override;
  void TimerDestroyed(TTimer& timer) override;
  ScreenSize Screen() const override { return screen_; }
  // In memory, empty at the start; tests read and set it.
  std::string ClipboardText() const override { return clipboard_; }
  void SetClipboardText(const std::string& text) override { clipboard_ = text; }

 private:
  Expectation& Add(Expectation::What what, const std::string& text);
  bool Check(bool accepted, const std::string& action, const TComponent& c);

  std::deque<Expectation> expected_;
  std::vector<ShownBox> boxes_;
  std::vector<ShownDialog> dialogs_;
  std::vector<std::string> modals_;
  struct Posted {
    std::function<bool()> ready;  // empty: at the next pass
    std::function<void()> action;
  };
  std::deque<Posted> posted_;
  std::map<const TControl*, size_t> repaints_;
  std::map<TTimer*, Clock::time_point> due_;
  Clock::duration offset_{};
  std::function<void()> session_;
  ScreenSize screen_{1920, 1080};
  std::string clipboard_;
  size_t changeCount_[32] = {};
  const TComponent* lastChanged_ = nullptr;
  int lastCol_ = -1, lastRow_ = -1;
  size_t processCount_ = 0;
  size_t waitCount_ = 0;
  bool terminated_ = false;
  bool instant_ = false;
};

}  // namespace platform::headless
