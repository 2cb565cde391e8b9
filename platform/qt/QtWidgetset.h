// The Qt 6 widgetset: every form is a real top-level window and every control
// a Qt widget at the definition's place. Model changes are mirrored at once;
// the user's input goes to the components' User... entry points, never echoed
// back from a programmatic widget update. A QApplication must exist first.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "platform/Widgetset.h"

class QWidget;
class QAction;
class QEventLoop;
class QObject;

namespace platform::qt {

class FormWindow;
class ModelTimer;

class QtWidgetset : public Widgetset {
 public:
  QtWidgetset();
  ~QtWidgetset() override;
  QtWidgetset(const QtWidgetset&) = delete;
  QtWidgetset& operator=(const QtWidgetset&) = delete;

  void FormCreated(TForm& form) override;
  void FormDestroyed(TForm& form) override;
  void PropertyChanged(TComponent& c, Prop p, int col, int row) override;
  void RepaintControl(TControl& c) override;
  void ShowForm(TForm& form) override;
  void HideForm(TForm& form) override;
  void RunModal(TForm& form) override;
  void ProcessMessages() override;
  // The thread's event dispatcher waits for more events: a model timer's
  // expiry, window-system input and posted events all wake it.
  void WaitAndProcessMessages() override;
  void RunMainLoop() override;
  void Terminate() override;
  TModalResult ShowMessageBox(const MessageBoxRequest& box) override;
  FileDialogAnswer ExecuteFileDialog(const TFileDialog& dialog) override;
  void TimerChanged(TTimer& timer) override;
  void TimerDestroyed(TTimer& timer) override;
  ScreenSize Screen() const override;
  // The system clipboard (QGuiApplication::clipboard()), its text in model bytes.
  std::string ClipboardText() const override;
  void SetClipboardText(const std::string& text) override;

  // The native objects, for tests and for the windows' own look: the form's
  // top-level window, a control's widget (null for non-controls), a menu
  // item's action. Null when the component has none (yet).
  static QWidget* WindowOf(const TForm& form);
  static QWidget* WidgetOf(const TComponent& c);
  static QAction* ActionOf(const TMenuItem& item);

  // True while the widgetset writes model values into widgets; Qt signals
  // raised meanwhile are not the user's.
  bool Mirroring() const { return mirroring_ > 0; }
  // Runs a user action from a Qt event under the model's exception report,
  // so no exception crosses Qt's event loop.
  void UserAction(const std::function<void()>& action);
  // Writes the user-changeable state of `c` (text and selection, tick, pick,
  // current cell) into its widget again: after a user action the model may
  // have refused or changed what Qt already shows.
  void Resync(TComponent& c);

 private:
  void BuildControl(TControl& c);
  // Hint colour, pause and hide pause of the application properties, for every window.
  void ApplyHintSettings(const TApplicationProperties& props);
  void BuildMenu(TForm& form);
  void ChainTabOrder(TForm& form);
  void Mirror(TComponent& c, Prop p, int col, int row);
  void MirrorAll(TComponent& c);
  void MirrorHints(TControl& c);
  void PlaceForm(TForm& form);

  int mirroring_ = 0;
  std::map<const TTimer*, std::unique_ptr<ModelTimer>> timers_;
  std::map<const TForm*, QEventLoop*> modalLoops_;
  std::map<TForm*, FormWindow*> windows_;
  QEventLoop* mainLoop_ = nullptr;
  std::unique_ptr<QObject> hintTimer_;
};

}  // namespace platform::qt
