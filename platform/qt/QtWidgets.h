// The Qt widgets behind the model's controls (internal to the Qt widgetset).
// Each one turns the user's input into one call of its component's User...
// entry point and leaves its displayed state to the widgetset's mirroring.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QProgressBar>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

#include "platform/Forms.h"

namespace platform::qt {

class QtWidgetset;

// Virtual key code of a Qt key that is not a typed character; 0 for none.
uint16_t VirtualKey(int qtKey);
TShiftState ShiftOf(Qt::KeyboardModifiers m);

// A form's top-level window: an optional menu bar above the client area that
// holds the controls. The frame's close, Escape and Enter go to the model.
class FormWindow : public QWidget {
 public:
  FormWindow(QtWidgetset& ws, TForm& form);
  QWidget* Client() const { return client_; }
  QMenuBar* MenuBar() const { return menuBar_; }
  // Replaces the menu bar (null: none); the old one goes once control is back in the loop.
  void SetMenuBar(QMenuBar* bar);
  int MenuHeight() const;  // [pixels]; 0 without a menu bar
  // The window flags last asked for (Qt reports them with hints of its own added).
  Qt::WindowFlags requestedFlags = Qt::Window;

 protected:
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void moveEvent(QMoveEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void changeEvent(QEvent* e) override;

 private:
  void LayoutInside();
  QtWidgetset& ws_;
  TForm& form_;
  QWidget* client_;
  QMenuBar* menuBar_ = nullptr;
};

// Check box and radio button whose state only the model changes: a click asks
// the model, which ticks or not and is mirrored back.
class CheckWidget : public QCheckBox {
 public:
  CheckWidget(QtWidgetset& ws, TCheckBox& box, QWidget* parent);

 protected:
  void nextCheckState() override;

 private:
  QtWidgetset& ws_;
  TCheckBox& box_;
};

class RadioWidget : public QRadioButton {
 public:
  RadioWidget(QtWidgetset& ws, TRadioButton& box, QWidget* parent);

 protected:
  void nextCheckState() override;

 private:
  QtWidgetset& ws_;
  TRadioButton& box_;
};

// Plain and masked edit: every key goes to the model's key handling (filters,
// case, overwrite, selection and clipboard keys), and the text and selection
// are mirrored from the model. A selection made with the mouse goes to the
// model. Qt edits nothing itself: its right-click menu is replaced by one whose
// entries are the model's, its undo, its editing shortcuts and the middle-click
// paste are off, and a change it would still make is taken back.
class EditWidget : public QLineEdit {
 public:
  EditWidget(QtWidgetset& ws, TEdit& edit, QWidget* parent);

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  // The widget's selection and caret as the user left them, into the model.
  void SelectionToModel();
  // The right-click menu for the field as it stands now (a child of the widget).
  QMenu* CreateEditMenu();
  QtWidgetset& ws_;
  TEdit& edit_;
};

// Combo box: the user's pick goes to the model; keys go to its key handlers.
class ComboWidget : public QComboBox {
 public:
  ComboWidget(QtWidgetset& ws, TComboBox& combo, QWidget* parent);
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  // True when the key reached the model (a key handler may discard it).
  bool KeyToModel(QKeyEvent* e);
  QtWidgetset& ws_;
  TComboBox& combo_;
};

// Label and image: a left click runs the control's OnClick.
class ClickLabel : public QLabel {
 public:
  ClickLabel(QtWidgetset& ws, TControl& control, QWidget* parent);

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  QtWidgetset& ws_;
  TControl& control_;
  bool pressed_ = false;
};

// Group box whose children sit in its client area, below the title.
class GroupWidget : public QGroupBox {
 public:
  explicit GroupWidget(QWidget* parent);
  QWidget* Client() const { return client_; }

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  QWidget* client_;
};

// Panel: a raised frame with its caption in the middle.
class PanelWidget : public QFrame {
 public:
  PanelWidget(const TPanel& panel, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  const TPanel& panel_;
};

// Up-down: two arrow buttons, one step per click.
class UpDownWidget : public QWidget {
 public:
  UpDownWidget(QtWidgetset& ws, TUpDown& upDown, QWidget* parent);
  QToolButton* NextButton() const { return next_; }
  QToolButton* PrevButton() const { return prev_; }

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  TUpDown& upDown_;
  QToolButton* next_;
  QToolButton* prev_;
};

// Progress bar whose steps cost the loop that makes them next to nothing.
// The style's bar takes 0.2 to 0.7 ms a paint here (its gradients and lines
// are handed to Qt's painting threads and waited for), and QProgressBar
// paints at once inside every step, between two commands to the programmer.
// Here a step sets range and value at once, without that repaint, and marks
// the picture stale; a repaint while it is stale (an expose, a grab) copies
// the last frame drawn, and the fresh frame is drawn at the first event pass
// after kFreshMs: in a blank check, inside the programmer's 25 ms wait.
class ProgressWidget : public QProgressBar {
 public:
  explicit ProgressWidget(QWidget* parent);
  static constexpr int kFreshMs = 5;  // well under one frame of the screen
  void Show(int min, int max, int value);
  bool Stale() const { return stale_; }

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  QTimer fresh_;
  QPixmap frame_;  // the last frame drawn
  bool stale_ = false;
};

}  // namespace platform::qt
