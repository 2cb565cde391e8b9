/*
 * Implements forms and the single application object that owns them. A form's setters store a
 * value and report it through Changed only when it differs. Show, Hide, Close and ShowModal drive
 * placement, the OnShow/OnActivate/OnDeactivate handlers, close queries and the modal stack, which
 * TApplication keeps and TForm edits directly as its friend. Adopt builds a form from its
 * registered definition, tells the widgetset, reports running timers and runs OnCreate.
 * HandleEvent wraps handler calls so that an escaping exception becomes an error box. Reset and
 * ResetPlatform return everything to a fresh state.
 */
#include "platform/Forms.h"

#include <algorithm>
#include <iostream>
#include <stdexcept>

#include "platform/Parse.h"
#include "platform/Widgetset.h"

namespace platform {

namespace {
// Runs `undo` when the scope ends, also by an exception.
template <class F>
struct OnExit {
  F undo;
  ~OnExit() { undo(); }
};
// Lets `OnExit guard{[&] {...}}` deduce F from the lambda, whose type cannot be written out.
template <class F>
OnExit(F) -> OnExit<F>;
}  // namespace

// ---- TForm -----------------------------------------------------------------

TForm::TForm() : TWinControl(Kind::Form) {
  // A form owns itself, so its own property changes reach the widgetset too.
  owner_ = this;
}

TForm::~TForm() {
  // Components go before the form so a timer can still be told apart.
  components_.clear();
}

void TForm::SetBorderStyle(TBorderStyle b) {
  // Like the other setters here, returns before Changed when the value is unchanged, so the
  // widgetset hears only real changes.
  if (b == borderStyle_) return;
  borderStyle_ = b;
  Changed(Prop::BorderStyle);
}

// A form's Width and Height are its client size, so only the size changes and the position stays.
void TForm::SetClientSize(int width, int height) { SetBounds(Left(), Top(), width, height); }

void TForm::SetConstraints(int minW, int minH, int maxW, int maxH) {
  // All four limits are compared so that repeating the same constraints sends nothing; any change
  // is reported under Prop::ClientSize.
  if (minW == minW_ && minH == minH_ && maxW == maxW_ && maxH == maxH_) return;
  minW_ = minW;
  minH_ = minH;
  maxW_ = maxW;
  maxH_ = maxH;
  Changed(Prop::ClientSize);
}

bool TForm::FixedSize() const {
  if (borderStyle_ == TBorderStyle::bsSingle || borderStyle_ == TBorderStyle::bsDialog ||
      borderStyle_ == TBorderStyle::bsToolWindow || borderStyle_ == TBorderStyle::bsNone)
    return true;
  // Min 300x200 with max 300x200 holds the size; a min of 0 means none, so 0 == 0 does not count
  // as fixed.
  return minW_ > 0 && minW_ == maxW_ && minH_ > 0 && minH_ == maxH_;
}

void TForm::SetIcon(const std::string& key) {
  if (key == icon_) return;
  icon_ = key;
  Changed(Prop::Picture);
}

void TForm::SetMenu(TMainMenu* m) {
  if (m == menu_) return;
  menu_ = m;
  Changed(Prop::Menu);
}

// Linear search in definition order; the first component with that name wins.
TComponent* TForm::FindComponent(std::string_view name) const {
  for (const auto& c : components_)
    if (c->Name() == name) return c.get();
  return nullptr;
}

bool TForm::Active() const { return Application().ActiveForm() == this; }

void TForm::PlaceOnShow() {
  Widgetset* ws = Application().GetWidgetset();
  // Without a widgetset there is no screen size, so the form keeps its bounds.
  if (!ws) return;
  int areaLeft = 0, areaTop = 0, areaW = 0, areaH = 0;
  switch (position_) {
    case TPosition::poDesigned:
      return;
    case TPosition::poScreenCenter:
    case TPosition::poDesktopCenter: {
      const ScreenSize s = ws->Screen();
      areaW = s.width;
      areaH = s.height;
      break;
    }
    case TPosition::poMainFormCenter: {
      const TForm* m = Application().MainForm();
      // With no main form yet, or when this is the main form, the screen is the area.
      if (!m || m == this) {
        const ScreenSize s = ws->Screen();
        areaW = s.width;
        areaH = s.height;
      } else {
        areaLeft = m->Left();
        areaTop = m->Top();
        areaW = m->Width();
        areaH = m->Height();
      }
      break;
    }
  }
  // Centres within the area, e.g. screen 1920x1080 and form 400x300 give left 760 and top 390; a
  // form larger than the area gets a negative offset.
  SetBounds(areaLeft + (areaW - Width()) / 2, areaTop + (areaH - Height()) / 2, Width(), Height());
}

void TForm::Activate() {
  TApplication& app = Application();
  if (app.active_ == this) return;
  TForm* previous = app.active_;
  // active_ changes before the handlers run, so the previous form's OnDeactivate already sees this
  // form as ActiveForm.
  app.active_ = this;
  if (previous && previous->OnDeactivate) previous->OnDeactivate(previous);
  if (OnActivate) OnActivate(this);
}

void TForm::Show() {
  if (!showing_) {
    // Placement comes before ShowForm, so the widgetset shows the window at its final position.
    PlaceOnShow();
    showing_ = true;
    if (Widgetset* ws = Application().GetWidgetset()) ws->ShowForm(*this);
    if (OnShow) OnShow(this);
  }
  // Re-tested because OnShow may have hidden the form; a form that is already showing is only
  // activated.
  if (showing_) Activate();
}

void TForm::Hide() {
  if (!showing_) return;
  showing_ = false;
  TApplication& app = Application();
  if (Widgetset* ws = app.GetWidgetset()) ws->HideForm(*this);
  // Only hiding the active form hands activation on; hiding an inactive form leaves ActiveForm as
  // it is.
  if (app.active_ == this) {
    app.active_ = nullptr;
    if (OnDeactivate) OnDeactivate(this);
    // The window below takes the focus back: the innermost modal one, else the main form.
    TForm* next = app.ModalForm();
    if (!next || next == this) next = app.MainForm();
    // No form is activated once the application is terminating.
    if (next && next != this && next->Showing() && !app.Terminated()) next->Activate();
  }
}

bool TForm::CloseQuery() {
  bool canClose = true;
  // canClose starts true; OnCloseQuery may set it false to refuse.
  if (OnCloseQuery) OnCloseQuery(this, canClose);
  return canClose;
}

TCloseAction TForm::DoClose() {
  // caHide is the default; only caNone makes Close and SetModalResult back off.
  TCloseAction action = TCloseAction::caHide;
  if (OnClose) OnClose(this, action);
  return action;
}

void TForm::Close() {
  // During a modal showing Close only requests mrCancel; SetModalResult then runs the close
  // queries.
  if (modal_) {
    SetModalResult(mrCancel);
    return;
  }
  if (!CloseQuery()) return;
  if (DoClose() == TCloseAction::caNone) return;
  Hide();
  // Closing the main form terminates the application.
  if (Application().MainForm() == this) Application().MainFormClosed();
}

void TForm::SetModalResult(TModalResult r) {
  if (modal_ && modalEnded_) return;  // ended already; the first result stands
  // Outside a modal showing, for mrNone, or when a handler sets ModalResult during the close
  // sequence, the value is only stored.
  if (!modal_ || r == mrNone || closingModal_) {
    modalResult_ = r;
    return;
  }
  modalResult_ = r;
  closingModal_ = true;
  bool ended = false;
  {
    // Runs even when a handler throws. Example: OK sets mrOk, OnCloseQuery refuses, so ended stays
    // false and the result goes back to mrNone while the form stays open.
    OnExit guard{[&] {
      closingModal_ = false;
      if (!ended) modalResult_ = mrNone;
    }};
    ended = CloseQuery() && DoClose() != TCloseAction::caNone;
  }
  if (ended) {
    modalEnded_ = true;
    // modalEnded_ makes every later result ignored until the next ShowModal.
    Changed(Prop::ModalResult);
  }
}

TModalResult TForm::ShowModal() {
  TApplication& app = Application();
  // A terminating application gets mrCancel without the form being shown.
  if (app.Terminated()) return mrCancel;
  Widgetset* ws = app.GetWidgetset();
  if (!ws) throw std::logic_error("no widgetset to show " + className_);
  if (showing_) Hide();  // a modal showing starts from a hidden window
  modal_ = true;
  modalEnded_ = false;
  modalResult_ = mrNone;
  // Pushed before OnShow and activation, so ModalForm is already this form and UserActivate
  // refuses every other form.
  app.modalStack_.push_back(this);
  // Clears the modal state, removes this form from the stack and hides it on every exit,
  // exceptions included.
  OnExit guard{[&] {
    modal_ = false;
    auto& st = app.modalStack_;
    st.erase(std::remove(st.begin(), st.end(), this), st.end());
    Hide();
  }};
  PlaceOnShow();
  showing_ = true;
  if (OnShow) OnShow(this);
  Activate();
  // When OnShow or OnActivate has already ended the showing, the widgetset's modal loop is
  // skipped.
  if (modalResult_ == mrNone) ws->RunModal(*this);
  // A widgetset that gives up (terminating, or a script that left it open) cancels.
  if (modalResult_ == mrNone) modalResult_ = mrCancel;
  return modalResult_;
}

// The first button in definition order that is reachable and has Cancel set (Escape) or Default
// set (Enter).
TButton* TForm::FindButton(bool cancel) const {
  for (const auto& c : components_) {
    auto* b = dynamic_cast<TButton*>(c.get());
    if (b && (cancel ? b->Cancel() : b->Default()) && b->IsReachable()) return b;
  }
  return nullptr;
}

bool TForm::DialogKey(uint16_t key) {
  if (key != VK_ESCAPE && key != VK_RETURN) return false;
  TButton* b = FindButton(key == VK_ESCAPE);
  if (!b) return false;
  b->Click();
  return true;
}

bool TForm::UserClose() {
  return RunUser([this] { Close(); });
}

bool TForm::UserKeyDown(uint16_t key, TShiftState) {
  return RunUser([this, key] { DialogKey(key); });
}

bool TForm::UserActivate() {
  // A hidden form, or any form but the innermost modal one, refuses activation and returns false.
  if (!showing_) return false;
  const TForm* modal = Application().ModalForm();
  if (modal && modal != this) return false;
  // Runs inside HandleEvent, so an exception from OnActivate becomes an error box.
  Application().HandleEvent([this] { Activate(); });
  return true;
}

// false: the widgetset reported the move, so the new bounds are not echoed back to it.
void TForm::UserMoved(int left, int top) { StoreBounds(left, top, Width(), Height(), false); }

void TForm::UserResized(int clientWidth, int clientHeight) {
  StoreBounds(Left(), Top(), clientWidth, clientHeight, false);
}

bool TForm::SetProperty(std::string_view name, const std::string& value) {
  return TWinControl::SetProperty(name, value);
}

// ---- TApplication ----------------------------------------------------------

TApplication& Application() {
  // Built on first use; every call returns the same object.
  static TApplication app;
  return app;
}

void TApplication::Initialize(Widgetset& ws) {
  ws_ = &ws;
  terminated_ = false;
}

TForm* TApplication::Adopt(std::unique_ptr<TForm> f, const std::string& className, const FormClassBase& cls) {
  // Initialize must come first, since the widgetset is told about the form below.
  if (!ws_) throw std::logic_error("Application.Initialize must come before CreateForm(" + className + ")");
  const FormDef* def = FormRegistry::Find(className);
  if (!def)
    throw std::runtime_error("no window definition of kind \"" + std::string(FormRegistry::kFormData) +
                             "\" is registered for class " + className);
  TForm* form = f.get();
  // When Build throws, the unique_ptr destroys the form and forms_ is untouched.
  FormBuilder::Build(*form, *def, cls);
  forms_.push_back(std::move(f));
  // The first form adopted becomes the main form.
  if (!mainForm_) mainForm_ = form;
  // From now on changes reach the widgetset; timers already running were started before this, so
  // they are reported after FormCreated.
  form->built_ = true;
  ws_->FormCreated(*form);
  for (const auto& c : form->Components())
    if (auto* t = dynamic_cast<TTimer*>(c.get()); t && t->Running()) ws_->TimerChanged(*t);
  // OnCreate runs inside HandleEvent, so its exception shows a box instead of failing CreateForm.
  if (form->OnCreate) HandleEvent([form] { form->OnCreate(form); });
  return form;
}

void TApplication::Run() {
  // Does nothing without a widgetset or main form, or once terminated.
  if (!ws_ || !mainForm_ || terminated_) return;
  HandleEvent([this] { mainForm_->Show(); });
  // The loop runs only if the main form is still showing after OnShow and OnActivate.
  if (!terminated_ && mainForm_->Showing()) ws_->RunMainLoop();
}

void TApplication::ProcessMessages() {
  if (ws_) ws_->ProcessMessages();
}

void TApplication::WaitAndProcessMessages() {
  if (ws_) ws_->WaitAndProcessMessages();
}

void TApplication::Terminate() {
  terminated_ = true;
  if (ws_) ws_->Terminate();
}

void TApplication::MainFormClosed() { Terminate(); }

void TApplication::HandleEvent(const std::function<void()>& f) {
  ++eventDepth_;
  // The depth is restored on every exit from this method.
  OnExit depth{[this] { --eventDepth_; }};
  try {
    f();
  } catch (const std::exception& e) {
    ShowException(e.what());
  } catch (...) {
    ShowException("Unknown exception");
  }
}

void TApplication::ShowException(const std::string& message) {
  // Without a widgetset there is no box, so the message goes to standard error and the application
  // terminates.
  if (!ws_) {
    std::cerr << title_ << ": " << message << "\n";
    Terminate();
    return;
  }
  MessageBoxRequest box;
  box.text = message;
  box.caption = title_;
  box.type = TMsgDlgType::mtError;
  box.buttons = mbOK | mbCancel;
  box.isException = true;
  // OK (or closing the box) goes back to the program; Cancel ends it.
  if (ws_->ShowMessageBox(box) == mrCancel) Terminate();
}

void TApplication::Reset() {
  // Each form is reported destroyed while the widgetset is still known.
  if (ws_)
    for (auto& f : forms_) ws_->FormDestroyed(*f);
  active_ = nullptr;
  mainForm_ = nullptr;
  modalStack_.clear();
  forms_.clear();  // timers tell the widgetset while it is still known
  ws_ = nullptr;
  terminated_ = false;
  eventDepth_ = 0;
  title_ = "tovik";
}

void ResetPlatform() {
  Application().Reset();
  FormRegistry::Reset();
}

}  // namespace platform
