// The narrow interface between the component model and a renderer. The model
// calls only these; every one is answered by both widgetsets (Qt, headless).
// Model state is the truth: a widgetset reads values from the components and
// reports the user's input back through the components' User... entry points
// and TTimer::Fire. No renderer types appear here.
#pragma once

#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Forms.h"

namespace platform {

struct ScreenSize {
  int width = 0, height = 0;  // [pixels]
};

class Widgetset {
 public:
  virtual ~Widgetset() = default;

  // A form's whole component tree now exists with its definition's values;
  // build its native window hidden. Every later change arrives as PropertyChanged.
  virtual void FormCreated(TForm& form) = 0;
  // The form is being destroyed (application reset); drop what belongs to it.
  virtual void FormDestroyed(TForm& form) = 0;
  // One property of a component of a built form changed (see Prop for the
  // meaning of col and row). Must be cheap: grids are written cell by cell.
  virtual void PropertyChanged(TComponent& c, Prop p, int col, int row) = 0;
  // Paints the control (or form) now with its current state, before control
  // returns to any event loop: a handler that goes on blocking still shows it.
  virtual void RepaintControl(TControl& c) = 0;

  // Shows or hides a form modelessly; Left/Top are already the place to use.
  virtual void ShowForm(TForm& form) = 0;
  virtual void HideForm(TForm& form) = 0;
  // Shows the form modally (ShowForm is not called for it; its OnShow has
  // run) and returns once form.ModalResult() is non-zero or the application
  // is terminating. Returning with mrNone ends the showing as mrCancel.
  virtual void RunModal(TForm& form) = 0;

  // Handles every pending event once (input, repaints, due timers) and
  // returns at once, also when nothing is pending.
  virtual void ProcessMessages() = 0;
  // Blocks, without using the processor, until an event is pending (input, a
  // timer's expiry, a posted action), then handles what is pending as
  // ProcessMessages does and returns. Returns at once when something is
  // already pending. It may return before the event the caller waits for has
  // come: callers test their own condition and call again.
  virtual void WaitAndProcessMessages() = 0;
  // Runs the event loop; returns when the main form has closed or after Terminate.
  virtual void RunMainLoop() = 0;
  // Makes RunMainLoop and every RunModal under way return.
  virtual void Terminate() = 0;

  // Shows a box until the user answers: the button's result, or mrNone when
  // closed without a button.
  virtual TModalResult ShowMessageBox(const MessageBoxRequest& box) = 0;
  // Runs an open or save dialog with the dialog's Title, Filters, FilterIndex,
  // FileName, InitialDir and Options (ofFileMustExist: only an existing file is accepted).
  virtual FileDialogAnswer ExecuteFileDialog(const TFileDialog& dialog) = 0;

  // A timer was enabled, disabled or given a new interval: (re)start the
  // count from now when timer.Running(), else stop it. Call timer.Fire() each
  // time the interval has passed, only from inside event processing.
  virtual void TimerChanged(TTimer& timer) = 0;
  // A timer is going away.
  virtual void TimerDestroyed(TTimer& timer) = 0;

  // The screen (and the desktop) the centring rules place forms on.
  virtual ScreenSize Screen() const = 0;

  // The clipboard's text as model bytes; empty when it holds no text.
  virtual std::string ClipboardText() const = 0;
  // Puts a text on the clipboard, replacing what it held.
  virtual void SetClipboardText(const std::string& text) = 0;
};

}  // namespace platform
