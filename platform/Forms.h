// Forms and the application object.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Controls.h"

namespace platform {

class Widgetset;
class FormBuilder;

// A window. The form owns every component of its definition.
class TForm : public TWinControl {
 public:
  TForm();
  ~TForm() override;

  // The definition's class name ("TMainForm").
  const std::string& ClassName() const { return className_; }

  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle b);
  TPosition Position() const { return position_; }
  void SetPosition(TPosition p) { position_ = p; }
  // Client area [pixels]; Width/Height of a form are the client size too.
  void SetClientSize(int width, int height);
  // Size constraints [pixels]; 0 means none. Min == Max holds the size.
  int MinWidth() const { return minW_; }
  int MinHeight() const { return minH_; }
  int MaxWidth() const { return maxW_; }
  int MaxHeight() const { return maxH_; }
  void SetConstraints(int minW, int minH, int maxW, int maxH);
  bool FixedSize() const;  // frame that cannot be resized, or constraints holding one size
  const std::string& Icon() const { return icon_; }
  void SetIcon(const std::string& key);
  TMainMenu* Menu() const { return menu_; }
  void SetMenu(TMainMenu* m);

  // Components by name (null when absent) and in definition order.
  TComponent* FindComponent(std::string_view name) const;
  const std::vector<std::unique_ptr<TComponent>>& Components() const { return components_; }

  bool Showing() const { return showing_; }
  // A form is visible exactly while it is showing; writing Visible shows or hides it.
  bool Visible() const { return showing_; }
  void SetVisible(bool v) { v ? Show() : Hide(); }
  // The widgetset has been told about the form (FormCreated); changes reach it from now on.
  bool Built() const { return built_; }
  bool Active() const;
  bool IsModal() const { return modal_; }

  // Shows modelessly: places by Position, OnShow, then activation (OnActivate).
  void Show();
  void Hide();
  // OnCloseQuery, OnClose, then hides (or ends the modal showing with
  // mrCancel, or ends the application for the main form). A refusal leaves all as it was.
  void Close();
  // Shows modally and returns ModalResult when the showing ends; mrCancel at
  // once when the application is terminating.
  TModalResult ShowModal();
  TModalResult ModalResult() const { return modalResult_; }
  // During a modal showing a non-zero result runs OnCloseQuery and OnClose
  // and ends the showing unless they refuse (then it goes back to mrNone).
  void SetModalResult(TModalResult r);

  // Becomes the active form; runs OnActivate unless it was already active.
  void Activate();

  // User entry points: closed by the frame, a key with no control taking it
  // (Escape presses the cancel button, Enter the default one), the window
  // activated, moved or resized by the user (no echo to the widgetset).
  bool UserClose();
  bool UserKeyDown(uint16_t key, TShiftState shift = 0);
  bool UserActivate();
  void UserMoved(int left, int top);
  void UserResized(int clientWidth, int clientHeight);

  TNotifyEvent OnCreate;
  TNotifyEvent OnShow;
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;
  TCloseQueryEvent OnCloseQuery;
  TCloseEvent OnClose;

  bool SetProperty(std::string_view name, const std::string& value) override;

 private:
  friend class FormBuilder;
  friend class TApplication;
  friend class TComponent;
  friend class TButton;
  friend class TEdit;
  friend class TComboBox;
  bool CloseQuery();
  bool DialogKey(uint16_t key);  // Escape/Enter to the cancel/default button; true when taken
  TCloseAction DoClose();
  void PlaceOnShow();
  TButton* FindButton(bool cancel) const;

  std::string className_;
  std::vector<std::unique_ptr<TComponent>> components_;
  TBorderStyle borderStyle_ = TBorderStyle::bsSizeable;
  TPosition position_ = TPosition::poDesigned;
  int minW_ = 0, minH_ = 0, maxW_ = 0, maxH_ = 0;
  std::string icon_;
  TMainMenu* menu_ = nullptr;
  bool built_ = false;  // the widgetset knows the form; changes are told from now on
  bool showing_ = false;
  bool modal_ = false;
  bool closingModal_ = false;
  bool modalEnded_ = false;  // the showing's close sequence has run; it only has to return
  TModalResult modalResult_ = mrNone;
};

class FormClassBase;
template <class T>
class FormClass;

// The one application object. Initialize binds it to a widgetset; the first
// form created becomes the main form.
class TApplication {
 public:
  void Initialize(Widgetset& ws);
  Widgetset* GetWidgetset() const { return ws_; }

  // Builds a form of class T from its registered definition into `ref`
  // (set before OnCreate runs, so the handler can use it). Throws
  // std::runtime_error on a missing definition or an unknown name in it.
  template <class T>
  void CreateForm(T*& ref);

  TForm* MainForm() const { return mainForm_; }
  TForm* ActiveForm() const { return active_; }
  const std::vector<std::unique_ptr<TForm>>& Forms() const { return forms_; }

  // Shows the main form and runs the event loop until the main form closes
  // or Terminate is called.
  void Run();
  // Handles everything pending once and returns at once.
  void ProcessMessages();
  // Sleeps in the event dispatcher until the next event (input, a timer's
  // expiry, a posted action), handles what is pending and returns; at once
  // when something is already pending. The way to wait for a timer or for
  // the user without spinning: loop on your own condition around it. A loop
  // that has work of its own to do between events uses ProcessMessages.
  void WaitAndProcessMessages();
  void Terminate();
  bool Terminated() const { return terminated_; }

  const std::string& Title() const { return title_; }
  void SetTitle(const std::string& t) { title_ = t; }

  // Runs `f`; an exception leaving it is shown in an error box (text: the
  // exception's message; OK goes back, Cancel terminates the application).
  // The exception does not go further.
  void HandleEvent(const std::function<void()>& f);
  void ShowException(const std::string& message);

  // Depth of captured events under way (a user click runs OnClick inside one).
  int EventDepth() const { return eventDepth_; }
  // The form whose modal showing is innermost, or null; the user reaches no other form.
  TForm* ModalForm() const { return modalStack_.empty() ? nullptr : modalStack_.back(); }

  // Back to a fresh state: forms destroyed, no widgetset, not terminated.
  void Reset();

 private:
  friend class TForm;
  friend class FormClassBase;
  friend class TControl;
  TForm* Adopt(std::unique_ptr<TForm> f, const std::string& className, const FormClassBase& cls);
  void SetActive(TForm* f) { active_ = f; }
  void MainFormClosed();

  Widgetset* ws_ = nullptr;
  std::vector<std::unique_ptr<TForm>> forms_;
  TForm* mainForm_ = nullptr;
  TForm* active_ = nullptr;
  bool terminated_ = false;
  int eventDepth_ = 0;
  std::vector<TForm*> modalStack_;
  std::string title_ = "tovik";
};

// The application object (never null).
TApplication& Application();

// Fresh start for tests: application reset and form registry emptied.
void ResetPlatform();

}  // namespace platform

#include "platform/FormData.h"

namespace platform {

template <class T>
void TApplication::CreateForm(T*& ref) {
  static_assert(std::is_base_of_v<TForm, T>, "forms derive from TForm");
  FormClass<T> cls;
  std::unique_ptr<T> form = std::make_unique<T>();
  T* raw = form.get();
  ref = raw;
  try {
    Adopt(std::move(form), T::kClassName, cls);
  } catch (...) {
    ref = nullptr;
    throw;
  }
}

}  // namespace platform
