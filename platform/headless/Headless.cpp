/*
 * Implements the windowless test widgetset. Scripted expectations wait in a deque and are taken
 * front-first by RunModal, ShowMessageBox and ExecuteFileDialog. Each call records what was shown,
 * and a mismatch is reported with ADD_FAILURE and answered with none or cancel. The user-action
 * helpers forward to the components' User... entry points and fail the test when the component
 * refuses. Running timers live in due_ as next-due times on the steady clock plus offset_.
 * ProcessMessages delivers at most one posted action and then fires the due timers;
 * WaitAndProcessMessages sleeps until such a pass has something to do.
 */
#include "platform/headless/Headless.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <thread>

namespace platform::headless {

namespace {
// Walks the single bits from mbOK up to mbIgnore by shifting left and names each set one through
// its result, comma separated in bit order; an empty set gives "[]".
std::string ButtonsText(TMsgDlgButtons b) {
  std::string out;
  for (TMsgDlgButtons bit = mbOK; bit <= mbIgnore; bit <<= 1)
    if (b & bit) out += std::string(out.empty() ? "" : ", ") + ModalResultName(ResultOfButton(bit));
  return "[" + out + "]";
}

// Produces the quoted form used in failure messages, such as: exception report "text" [..], or the
// type's name followed by box.
std::string BoxText(const MessageBoxRequest& box) {
  std::ostringstream s;
  s << (box.isException ? "exception report" : std::string(TypeName(box.type)) + " box") << " \"" << box.text << "\" "
    << ButtonsText(box.buttons);
  return s.str();
}
}  // namespace

std::string Expectation::Describe() const {
  switch (what_) {
    case What::Box:
      return std::string(exception_ ? "exception report" : "box") + " \"" + text_ + "\"";
    case What::FileDialog:
      return std::string(save_ ? "save" : "open") + " dialog \"" + text_ + "\"";
    case What::Modal:
      return "modal form " + text_;
  }
  return "?";
}

Headless::Headless() = default;

// Verification runs before the reset, so unused expectations and posts are reported while the test
// is still current. Reset happens only when the Application is bound to this widgetset, leaving an
// application driven by another widgetset alone.
Headless::~Headless() {
  VerifyExpectations();
  if (Application().GetWidgetset() == this) Application().Reset();
}

// The returned reference stays valid for chaining while later Expect calls append, because
// push_back on a deque keeps references to existing elements.
Expectation& Headless::Add(Expectation::What what, const std::string& text) {
  expected_.emplace_back();
  Expectation& e = expected_.back();
  e.what_ = what;
  e.text_ = text;
  return e;
}

Expectation& Headless::ExpectMessage(const std::string& text) { return Add(Expectation::What::Box, text); }

Expectation& Headless::ExpectException(const std::string& message) {
  Expectation& e = Add(Expectation::What::Box, message);
  e.exception_ = true;
  return e;
}

Expectation& Headless::ExpectOpenDialog(const std::string& title) {
  Expectation& e = Add(Expectation::What::FileDialog, title);
  e.save_ = false;
  return e;
}

Expectation& Headless::ExpectSaveDialog(const std::string& title) {
  Expectation& e = Add(Expectation::What::FileDialog, title);
  e.save_ = true;
  return e;
}

Expectation& Headless::ExpectModal(const std::string& formClass, std::function<void(TForm&)> during,
                                   TModalResult result) {
  Expectation& e = Add(Expectation::What::Modal, formClass);
  e.during_ = std::move(during);
  e.answer_ = result;
  return e;
}

// Both queues are cleared after reporting, so the destructor's own call reports nothing a second
// time after an explicit one.
void Headless::VerifyExpectations() {
  for (const Expectation& e : expected_) ADD_FAILURE() << "expected but never shown: " << e.Describe();
  expected_.clear();
  if (!posted_.empty()) ADD_FAILURE() << posted_.size() << " posted user action(s) never delivered by ProcessMessages";
  posted_.clear();
}

// An empty ready function means the post is deliverable at the very next pass.
void Headless::Post(std::function<void()> action) { posted_.push_back({{}, std::move(action)}); }

void Headless::PostWhen(std::function<bool()> ready, std::function<void()> action) {
  posted_.push_back({std::move(ready), std::move(action)});
}

void Headless::ClearRecords() {
  boxes_.clear();
  dialogs_.clear();
  modals_.clear();
  repaints_.clear();
}

size_t Headless::Repaints(const TControl& c) const {
  auto it = repaints_.find(&c);
  return it == repaints_.end() ? 0 : it->second;
}

// ---- the user's actions ------------------------------------------------------

bool Headless::Check(bool accepted, const std::string& action, const TComponent& c) {
  if (!accepted)
    ADD_FAILURE() << action << " refused: " << KindName(c.GetKind()) << " " << c.Name()
                  << " is disabled, hidden or behind a modal form";
  return accepted;
}

bool Headless::Click(TControl& c) { return Check(c.UserClick(), "click", c); }
bool Headless::Click(TMenuItem& m) { return Check(m.UserClick(), "menu click", m); }
bool Headless::Type(TEdit& e, std::string_view chars) { return Check(e.UserType(chars), "typing", e); }
bool Headless::KeyDown(TEdit& e, uint16_t key, TShiftState shift) { return Check(e.UserKeyDown(key, shift), "key", e); }
bool Headless::KeyPress(TEdit& e, char key) { return Check(e.UserKeyPress(key), "key press", e); }
bool Headless::SetCursor(TEdit& e, int pos) { return Check(e.UserSetSelStart(pos), "cursor move", e); }
bool Headless::Select(TEdit& e, int anchor, int caret) { return Check(e.UserSelect(anchor, caret), "selection", e); }
// The range is checked before UserPick, so a bad index fails with its own message rather than
// being reported as a refusal.
bool Headless::Pick(TComboBox& c, int index) {
  if (index < 0 || index >= c.Items.Count()) {
    ADD_FAILURE() << "combo box " << c.Name() << " has no entry " << index;
    return false;
  }
  return Check(c.UserPick(index), "pick", c);
}
// Looks the text up and hands over to the index overload, so the range and refusal checks live in
// one place.
bool Headless::Pick(TComboBox& c, const std::string& item) {
  const int i = c.Items.IndexOf(item);
  if (i < 0) {
    ADD_FAILURE() << "combo box " << c.Name() << " has no entry \"" << item << "\"";
    return false;
  }
  return Pick(c, i);
}
bool Headless::KeyPress(TComboBox& c, char key) { return Check(c.UserKeyPress(key), "key press", c); }
bool Headless::Type(TComboBox& c, std::string_view chars) { return Check(c.UserType(chars), "typing", c); }
bool Headless::SelectCell(TStringGrid& g, int col, int row) {
  return Check(g.UserSelectCell(col, row), "cell selection", g);
}
bool Headless::Step(TUpDown& u, TUDBtnType button) { return Check(u.UserStep(button), "up-down step", u); }
bool Headless::CloseByFrame(TForm& f) { return Check(f.UserClose(), "close by the frame", f); }
bool Headless::PressKey(TForm& f, uint16_t key) { return Check(f.UserKeyDown(key), "key", f); }
bool Headless::Activate(TForm& f) { return Check(f.UserActivate(), "activation", f); }

// ---- event loop ----------------------------------------------------------------

void Headless::AdvanceAndProcess(std::chrono::milliseconds ms) {
  AdvanceClock(ms);
  ProcessMessages();
}

// The deadline is on this widgetset's clock, which includes offset_. With instant timers each pass
// can jump the clock: with a limit of 100 ms and a 50 ms timer, about three passes push Now() past
// the deadline. done is tested before every pass, so a condition already true returns true without
// processing.
bool Headless::ProcessUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const Clock::time_point end = Now() + limit;
  while (!done()) {
    if (Now() > end) return false;
    ProcessMessages();
  }
  return true;
}

void Headless::ProcessMessages() {
  ++processCount_;
  // Only the front post is considered, so a PostWhen whose condition is false holds back every
  // later post.
  if (!posted_.empty() && (!posted_.front().ready || posted_.front().ready())) {
    // Taken off first: the action may pump events itself and meet the next post there.
    auto action = std::move(posted_.front().action);
    posted_.pop_front();
    action();
  }
  // The clock only ever moves forward: a timer that is already overdue leaves offset_ as it is.
  if (instant_ && !due_.empty()) {
    Clock::time_point earliest = due_.begin()->second;
    for (const auto& [t, due] : due_) earliest = std::min(earliest, due);
    const Clock::time_point current = Now();
    if (earliest > current) offset_ += earliest - current;
  }
  // Due timers are collected before any fires, so a timer a handler restarts during this pass
  // waits for a later pass.
  const Clock::time_point now = Now();
  std::vector<TTimer*> ready;
  for (const auto& [t, due] : due_)
    if (due <= now) ready.push_back(t);
  for (TTimer* t : ready) {
    // A handler may stop, restart or destroy any timer: look again before each.
    auto it = due_.find(t);
    if (it == due_.end() || it->second > now) continue;
    // Rescheduled before Fire so that a handler that stops the timer or changes its interval
    // (through TimerChanged) has the last word. The next due time counts from now, not from the
    // old due time: with an interval of 100 due at 1000 but processed at 1250, it fires once and
    // is next due at 1350.
    it->second = now + std::chrono::milliseconds(t->Interval());
    t->Fire();
  }
}

void Headless::WaitAndProcessMessages() {
  ++waitCount_;
  using std::chrono::microseconds;
  constexpr microseconds kPoll{1000}, kIdle{1000};
  auto nextDue = [this]() -> std::optional<Clock::time_point> {
    std::optional<Clock::time_point> earliest;
    for (const auto& [t, due] : due_)
      if (!earliest || due < *earliest) earliest = due;
    return earliest;
  };
  for (;;) {
    // This is the same readiness test ProcessMessages applies, so the loop stops only when the
    // coming pass would deliver the post.
    const bool postReady = !posted_.empty() && (!posted_.front().ready || posted_.front().ready());
    if (postReady) break;
    const std::optional<Clock::time_point> due = nextDue();
    const Clock::time_point now = Now();
    if (due && *due <= now) break;
    // In instant mode any scheduled timer ends the wait, because the pass that follows jumps the
    // clock to it.
    if (due && instant_) break;  // ProcessMessages moves the clock to it
    if (!posted_.empty()) {      // a condition that may come true on another thread
      Clock::duration slice = kPoll;
      // In real time the poll slice is cut short so that a timer falling due inside it is not
      // overslept.
      if (due && !instant_) slice = std::min(slice, *due - now);
      std::this_thread::sleep_for(slice);
      continue;
    }
    if (due) {
      std::this_thread::sleep_for(*due - now);
      continue;  // the sleep may end early
    }
    // With neither a timer nor a post there is nothing to wait for: one idle millisecond, then a
    // single pass.
    std::this_thread::sleep_for(kIdle);
    break;
  }
  ProcessMessages();
}

// The session is taken out and the member explicitly emptied before it runs, so a nested
// RunMainLoop inside it does not run it again. Afterwards, a main form still showing without any
// termination is a failure.
void Headless::RunMainLoop() {
  if (session_) {
    auto session = std::move(session_);
    session_ = nullptr;
    session();
  }
  TForm* main = Application().MainForm();
  if (!terminated_ && !Application().Terminated() && main && main->Showing())
    ADD_FAILURE() << "the main loop ended with main form " << main->ClassName() << " still open";
}

void Headless::Terminate() { terminated_ = true; }

// Under termination it returns at once, and Widgetset's contract turns that mrNone into mrCancel.
// The class name is recorded before matching, so Modals() also lists unexpected forms; an
// unmatched modal leaves the expectation queued.
void Headless::RunModal(TForm& form) {
  if (Application().Terminated()) return;
  modals_.push_back(form.ClassName());
  if (expected_.empty() || expected_.front().what_ != Expectation::What::Modal ||
      expected_.front().text_ != form.ClassName()) {
    ADD_FAILURE() << "modal form " << form.ClassName() << " shown, but expected: "
                  << (expected_.empty() ? std::string("nothing") : expected_.front().Describe());
    return;
  }
  // The expectation is removed before during_ runs, so boxes and modals raised inside the script
  // match the expectations that follow it.
  Expectation e = std::move(expected_.front());
  expected_.pop_front();
  if (e.during_) e.during_(form);
  // The scripted result applies only when the script itself left the showing running.
  if (form.ModalResult() == mrNone && e.answer_ != mrNone && !Application().Terminated())
    form.SetModalResult(e.answer_);
  if (form.ModalResult() == mrNone && !Application().Terminated())
    ADD_FAILURE() << "modal form " << form.ClassName() << " still open after its script";
}

TModalResult Headless::ShowMessageBox(const MessageBoxRequest& box) {
  ShownBox shown{box.text, box.caption, box.type, box.buttons, box.isException, mrNone};
  std::string problem;
  // Checks run in order: text, exception flag, type, buttons. Only the first mismatch is reported.
  bool consume = false;  // a box takes the box expectation it fails to match, so later ones stay in step
  if (expected_.empty() || expected_.front().what_ != Expectation::What::Box) {
    problem = "expected: " + (expected_.empty() ? std::string("nothing") : expected_.front().Describe());
  } else {
    const Expectation& e = expected_.front();
    consume = true;
    // Containing() turns the exact text comparison into a substring test.
    const bool textOk = e.contains_ ? box.text.find(e.text_) != std::string::npos : box.text == e.text_;
    if (!textOk)
      problem = "expected the text \"" + e.text_ + "\"";
    else if (e.exception_ != box.isException)
      problem = e.exception_ ? "expected an exception report" : "expected a box, not an exception report";
    else if (e.type_ && *e.type_ != box.type)
      problem = std::string("expected the type ") + TypeName(*e.type_);
    else if (e.buttons_ && *e.buttons_ != box.buttons)
      problem = "expected the buttons " + ButtonsText(*e.buttons_);
  }
  if (!problem.empty()) {
    ADD_FAILURE() << "unexpected " << BoxText(box) << "; " << problem;
    if (consume) expected_.pop_front();
    boxes_.push_back(shown);
    return mrNone;
  }
  const TModalResult answer = expected_.front().answer_;
  expected_.pop_front();
  // mrNone, meaning closed without a button, is always accepted; any other answer must map to one
  // of the box's buttons. An OK-only box answered mrYes fails and returns mrNone.
  bool offered = answer == mrNone;
  for (TMsgDlgButtons bit = mbOK; bit <= mbIgnore; bit <<= 1)
    if ((box.buttons & bit) && ResultOfButton(bit) == answer) offered = true;
  if (!offered)
    ADD_FAILURE() << "the script answers " << ModalResultName(answer) << " to " << BoxText(box)
                  << ", which has no such button";
  shown.answer = offered ? answer : mrNone;
  boxes_.push_back(shown);
  return shown.answer;
}

FileDialogAnswer Headless::ExecuteFileDialog(const TFileDialog& dialog) {
  ShownDialog shown{
      dialog.IsSave(), dialog.Title(), dialog.Filter(), dialog.FilterIndex(), dialog.FileName(), false, ""};
  const char* kind = dialog.IsSave() ? "save" : "open";
  // An empty expected title matches any title. As with modals, a dialog that does not match leaves
  // the expectation queued.
  if (expected_.empty() || expected_.front().what_ != Expectation::What::FileDialog ||
      expected_.front().save_ != dialog.IsSave() ||
      (!expected_.front().text_.empty() && expected_.front().text_ != dialog.Title())) {
    ADD_FAILURE() << "unexpected " << kind << " dialog \"" << dialog.Title()
                  << "\"; expected: " << (expected_.empty() ? std::string("nothing") : expected_.front().Describe());
    dialogs_.push_back(shown);
    return {};
  }
  Expectation e = std::move(expected_.front());
  expected_.pop_front();
  FileDialogAnswer a;
  if (e.accept_) {
    // Existence is checked on the real filesystem, so the script's path must exist when the dialog
    // requires it. Cancel, or a failed check, returns the default-constructed answer.
    if ((dialog.Options() & ofFileMustExist) && !std::filesystem::exists(e.path_)) {
      ADD_FAILURE() << kind << " dialog \"" << dialog.Title() << "\" accepts only existing files, not " << e.path_;
    } else {
      a.accepted = true;
      a.fileName = e.path_;
      a.filterIndex = e.filterIndex_;
    }
  }
  shown.accepted = a.accepted;
  shown.answer = a.fileName;
  dialogs_.push_back(shown);
  return a;
}

// ---- model notifications -------------------------------------------------------

void Headless::FormCreated(TForm&) {}

// Drops the schedules of timers whose owner is this form, so due_ holds no timer of a form going
// away.
void Headless::FormDestroyed(TForm& form) {
  for (auto it = due_.begin(); it != due_.end();) it = it->first->Owner() == &form ? due_.erase(it) : std::next(it);
}

void Headless::PropertyChanged(TComponent& c, Prop p, int col, int row) {
  const auto i = static_cast<size_t>(p);
  // Values past the counter array are not counted.
  if (i < std::size(changeCount_)) ++changeCount_[i];
  lastChanged_ = &c;
  lastCol_ = col;
  lastRow_ = row;
}

void Headless::RepaintControl(TControl& c) { ++repaints_[&c]; }

void Headless::ShowForm(TForm&) {}
void Headless::HideForm(TForm&) {}

// The count restarts from this widgetset's clock, offset included, so a timer enabled after
// AdvanceClock falls due one interval after the shifted time.
void Headless::TimerChanged(TTimer& timer) {
  if (timer.Running())
    due_[&timer] = Now() + std::chrono::milliseconds(timer.Interval());
  else
    due_.erase(&timer);
}

void Headless::TimerDestroyed(TTimer& timer) { due_.erase(&timer); }

}  // namespace platform::headless
