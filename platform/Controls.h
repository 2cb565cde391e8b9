// The control kinds of the component model. Each control holds its own state;
// a setter tells the widgetset only when the value really changed. Methods
// named User... are the entry points of the user's input: both widgetsets call
// them (the Qt one from real input, the headless one from test drivers), they
// refuse input to a disabled or hidden control (result false) and they run
// the handlers under the application's exception capture.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Types.h"
#include "platform/Utf8.h"

namespace platform {

class TForm;
class TWinControl;

// The kinds a window definition can name.
enum class Kind {
  Label,
  Button,
  SpeedButton,
  GroupBox,
  Panel,
  Bevel,
  Image,
  Edit,
  MaskEdit,
  CheckBox,
  RadioButton,
  ComboBox,
  StringGrid,
  ProgressBar,
  UpDown,
  Timer,
  MainMenu,
  MenuItem,
  OpenDialog,
  SaveDialog,
  ApplicationProperties,
  Form  // the form itself; not for definitions
};
const char* KindName(Kind k);

// Anything a form owns: controls, menus, timers, dialogs.
class TComponent : public TObject {
 public:
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  Kind GetKind() const { return kind_; }
  const std::string& Name() const { return name_; }
  TForm* Owner() const { return owner_; }
  // Any data the widgetset wants to hang on the component (its native object).
  void* WidgetsetData() const { return wsData_; }
  void SetWidgetsetData(void* p) { wsData_ = p; }

  // Applies one property of a window definition; false when this kind has no
  // property of that name. `value` is text: "1"/"0" for Booleans, decimal numbers.
  virtual bool SetProperty(std::string_view name, const std::string& value);

 protected:
  explicit TComponent(Kind k) : kind_(k) {}
  // Tells the widgetset, once the owning form has been built.
  void Changed(Prop p, int col = -1, int row = -1);

 private:
  friend class TForm;
  friend class FormBuilder;
  Kind kind_;
  std::string name_;
  TForm* owner_ = nullptr;
  void* wsData_ = nullptr;
};

// A visible control with a place inside its parent.
class TControl : public TComponent {
 public:
  TWinControl* Parent() const { return parent_; }
  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetLeft(int v) { SetBounds(v, top_, width_, height_); }
  void SetTop(int v) { SetBounds(left_, v, width_, height_); }
  void SetWidth(int v) { SetBounds(left_, top_, v, height_); }
  void SetHeight(int v) { SetBounds(left_, top_, width_, v); }
  virtual void SetBounds(int left, int top, int width, int height);
  TAlign Align() const { return align_; }
  void SetAlign(TAlign a);

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool v);
  bool Visible() const { return visible_; }
  void SetVisible(bool v);
  // Enabled and visible with every parent up to the form: what the user can reach.
  bool IsReachable() const;
  bool IsEffectivelyEnabled() const;

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& v);
  const std::string& Hint() const { return hint_; }
  void SetHint(const std::string& v);
  bool ShowHint() const { return showHint_; }
  void SetShowHint(bool v);
  // Whether the hint is shown: the control's own ShowHint or its form's.
  bool EffectiveShowHint() const;
  int TabOrder() const { return tabOrder_; }

  // Paints the control at once, without processing events (a no-op until its form is built).
  void Repaint();

  // Runs OnClick as the code's own call (no capture: exceptions reach the caller).
  virtual void Click();
  // The user's click; false (nothing done) on an unreachable control.
  virtual bool UserClick();
  TNotifyEvent OnClick;

  bool SetProperty(std::string_view name, const std::string& value) override;

 protected:
  using TComponent::TComponent;
  // Captured run of a user action: the handlers' exceptions end in the error box.
  // False, and nothing run, when the control is out of the user's reach.
  bool RunUser(const std::function<void()>& action);
  // Sets the bounds; tells the widgetset only when `notify` (not for the user's own moves).
  void StoreBounds(int left, int top, int width, int height, bool notify);

 private:
  friend class TWinControl;
  friend class FormBuilder;
  TWinControl* parent_ = nullptr;
  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  TAlign align_ = TAlign::alNone;
  bool enabled_ = true;
  bool visible_ = true;
  bool showHint_ = false;
  int tabOrder_ = -1;
  std::string caption_;
  std::string hint_;
};

// A control that holds others (form, group box, panel). Children are owned by the form.
class TWinControl : public TControl {
 public:
  const std::vector<TControl*>& Controls() const { return children_; }
  // Recomputes the bounds of aligned children (top, bottom, left, right, then client).
  void Realign();
  int ClientWidth() const;
  int ClientHeight() const;
  void SetBounds(int left, int top, int width, int height) override;

 protected:
  using TControl::TControl;
  virtual int InnerWidth() const { return Width(); }
  virtual int InnerHeight() const { return Height(); }

 private:
  friend class FormBuilder;
  friend class TControl;
  std::vector<TControl*> children_;
};

class TLabel : public TControl {
 public:
  TLabel() : TControl(Kind::Label) {}
};

// Push button. A non-zero ModalResult ends the modal showing of its form on a
// click; Default answers Enter and Cancel answers Escape in its form.
class TButton : public TControl {
 public:
  TButton() : TControl(Kind::Button) {}
  TModalResult ModalResult() const { return modalResult_; }
  void SetModalResult(TModalResult r) { modalResult_ = r; }
  bool Default() const { return default_; }
  void SetDefault(bool v) { default_ = v; }
  bool Cancel() const { return cancel_; }
  void SetCancel(bool v) { cancel_ = v; }
  void Click() override;
  bool SetProperty(std::string_view name, const std::string& value) override;

 private:
  TModalResult modalResult_ = mrNone;
  bool default_ = false;
  bool cancel_ = false;
};

class TSpeedButton : public TControl {
 public:
  TSpeedButton() : TControl(Kind::SpeedButton) {}
};

// Disabling a group box disables everything inside it (IsEffectivelyEnabled).
class TGroupBox : public TWinControl {
 public:
  TGroupBox() : TWinControl(Kind::GroupBox) {}
};

class TPanel : public TWinControl {
 public:
  TPanel() : TWinControl(Kind::Panel) {}
};

class TBevel : public TControl {
 public:
  TBevel() : TControl(Kind::Bevel) {}
  TBevelShape Shape() const { return shape_; }
  TBevelStyle Style() const { return style_; }
  bool SetProperty(std::string_view name, const std::string& value) override;

 private:
  TBevelShape shape_ = TBevelShape::bsBox;
  TBevelStyle style_ = TBevelStyle::bsLowered;
};

// A picture named by a key: a file or resource path, or the text of an XPM
// image itself (starting "/* XPM */"); the widgetset knows how to draw it.
class TImage : public TControl {
 public:
  TImage() : TControl(Kind::Image) {}
  const std::string& Picture() const { return picture_; }
  void SetPicture(const std::string& key);
  bool Transparent() const { return transparent_; }
  bool SetProperty(std::string_view name, const std::string& value) override;

 private:
  std::string picture_;
  bool transparent_ = false;
};

// One-line text field with a selection: the characters [SelStart, SelStart +
// SelLength) of Text, between an anchor and the caret (the end that Shift with
// the cursor keys moves); with nothing selected SelStart is the caret. Every
// position and MaxLength count characters, and no edit splits one. Typing,
// Delete, Backspace and paste replace the selection. OnChange runs once on every
// change of Text, from the code or the user. Ctrl+A, Ctrl+C, Ctrl+X and Ctrl+V
// select all, copy, cut and paste; they pass OnKeyDown (which can discard them)
// but no OnKeyPress, as they type nothing. A paste hands each of its characters
// to OnKeyPress, as typing them would, and drops those it discards. A character
// of several bytes shows OnKeyPress its first byte: 0 discards the character,
// the same byte lets it pass whole, any other byte is put in instead.
class TEdit : public TControl {
 public:
  TEdit() : TControl(Kind::Edit) {}
  const std::string& Text() const { return text_; }
  void SetText(const std::string& v);  // nothing selected afterwards
  int SelStart() const { return std::min(anchor_, caret_); }
  int SelLength() const { return anchor_ < caret_ ? caret_ - anchor_ : anchor_ - caret_; }
  int CaretPos() const { return caret_; }  // SelStart or SelStart + SelLength
  std::string SelText() const;
  void SetSelStart(int pos);  // the caret there, nothing selected
  void SetSelLength(int n);   // n characters from SelStart, the caret after them
  void SelectAll();
  // Removes the selected text (a masked field blanks it); nothing without a selection.
  void ClearSelection();
  // The widgetset's clipboard. Copy and cut leave it alone when nothing is
  // selected; paste takes its first line and changes nothing when that is empty.
  // Keys: Ctrl+X or Shift+Delete, Ctrl+C or Ctrl+Insert, Ctrl+V or Shift+Insert.
  void CopyToClipboard();
  void CutToClipboard();
  void PasteFromClipboard();
  // Characters the user can enter; 0: no limit. A character that does not fit is not put in.
  int MaxLength() const { return maxLength_; }
  void SetMaxLength(int n) { maxLength_ = n; }
  TEditCharCase CharCase() const { return charCase_; }
  void SetCharCase(TEditCharCase c) { charCase_ = c; }

  // User input: a key goes down (editing keys act after OnKeyDown let them
  // pass), a character is typed (after OnKeyPress let it pass), a text typed
  // as KeyDown + KeyPress per character, a text put in at once (past the key
  // handlers; no widgetset sends it), the caret put somewhere, a selection
  // made from `anchor` to `caret` (a mouse drag or double-click).
  bool UserKeyDown(uint16_t key, TShiftState shift = 0);
  bool UserKeyPress(char key);
  bool UserType(std::string_view chars);
  bool UserSetText(const std::string& v);
  bool UserSetSelStart(int pos);
  bool UserSelect(int anchor, int caret);
  // The entries of the field's own menu: what Ctrl+X, Ctrl+C, Ctrl+V, Delete
  // (over a selection) and Ctrl+A do, without going through OnKeyDown.
  bool UserCut();
  bool UserCopy();
  bool UserPaste();
  bool UserDeleteSelection();
  bool UserSelectAll();

  TNotifyEvent OnChange;
  TKeyEvent OnKeyDown;
  TKeyPressEvent OnKeyPress;

  bool SetProperty(std::string_view name, const std::string& value) override;

 protected:
  explicit TEdit(Kind k) : TControl(k) {}
  // Text as this field would hold it (masks pad and cut; case rules apply).
  virtual std::string Normalize(const std::string& v) const;
  virtual void EditKey(uint16_t key, TShiftState shift);  // editing and cursor keys
  virtual void EditChar(std::string_view ch);             // a character that passed the filters
  // The selection taken out (a mask blanks it), the caret at its start.
  virtual void RemoveSelection();
  // Printable text put in place of the selection, as far as the field takes it.
  virtual void InsertText(std::string_view s);
  char ApplyCase(char c) const;  // ASCII letters only: a byte of a longer character stays
  // A character through OnKeyPress: what to put in, empty when it was discarded.
  std::string PressChar(std::string_view ch);
  void StoreText(const std::string& v);  // notify + OnChange on a real change
  void MoveCursor(int pos);
  void MoveSelection(int anchor, int caret);  // clamped to Text; notifies a real move
  // Text := t with the caret at `caret` and nothing selected: one notification
  // of each kind that changed and one OnChange on a real change of the text.
  void Commit(const std::string& t, int caret);

 private:
  std::string text_;
  int anchor_ = 0, caret_ = 0;
  int maxLength_ = 0;
  TEditCharCase charCase_ = TEditCharCase::ecNormal;
  // Select All and the clipboard keys, the same in every field; false for any other key.
  bool CommandKey(uint16_t key, TShiftState shift);
};

// Masked field: mask "AAAA;1;_" means four letter-or-digit positions, literals
// kept in Text, "_" in every empty position. Text always holds exactly the
// mask's length; typing overwrites at the caret, letters forced to upper case
// when CharCase is ecUppercase; a character the mask refuses is dropped. A
// position takes ASCII characters only, so a position is one byte.
// Over a selection, Delete, Backspace and cut blank the selected positions
// (literals stay); a typed character or a paste, once the mask takes any of
// it, blanks them too and overwrites from the selection's start.
class TMaskEdit : public TEdit {
 public:
  TMaskEdit() : TEdit(Kind::MaskEdit) {}
  const std::string& EditMask() const { return mask_; }
  void SetEditMask(const std::string& mask);
  int MaskLength() const { return static_cast<int>(positions_.size()); }
  char BlankChar() const { return blank_; }
  bool SetProperty(std::string_view name, const std::string& value) override;

 protected:
  std::string Normalize(const std::string& v) const override;
  void EditKey(uint16_t key, TShiftState shift) override;
  void EditChar(std::string_view ch) override;
  void RemoveSelection() override;
  void InsertText(std::string_view s) override;

 private:
  bool Accepts(int pos, char c) const;
  bool IsLiteral(int pos) const;
  std::string mask_;
  std::string positions_;  // one mask character per text position
  char blank_ = '_';
};

// Two-state box. Writing Checked with a new value runs OnClick, as a click
// does; during that OnClick ClickedByUser() tells the user's click apart.
class TCheckBox : public TControl {
 public:
  TCheckBox() : TControl(Kind::CheckBox) {}
  bool Checked() const { return checked_; }
  void SetChecked(bool v);
  // True only while OnClick runs for the user's own tick or untick.
  bool ClickedByUser() const { return byUser_; }
  bool AllowGrayed() const { return allowGrayed_; }
  bool UserClick() override;  // toggles
  bool SetProperty(std::string_view name, const std::string& value) override;

 protected:
  explicit TCheckBox(Kind k) : TControl(k) {}
  void ApplyChecked(bool v, bool byUser);
  virtual void AfterCheck(bool) {}
  bool checked_ = false;

 private:
  bool byUser_ = false;
  bool allowGrayed_ = false;
};

// Radio buttons with the same parent exclude each other. Checking one runs
// its OnClick; the ones it unchecks run none. A click on a ticked one does nothing.
class TRadioButton : public TCheckBox {
 public:
  TRadioButton() : TCheckBox(Kind::RadioButton) {}
  bool UserClick() override;

 protected:
  void AfterCheck(bool v) override;
};

// A list of texts that tells its owner about changes (combo box items).
class TStrings {
 public:
  explicit TStrings(std::function<void()> changed) : changed_(std::move(changed)) {}
  void Clear();
  int Add(const std::string& s);  // index of the new line
  int Count() const { return static_cast<int>(lines_.size()); }
  const std::string& operator[](int i) const { return lines_.at(static_cast<size_t>(i)); }
  int IndexOf(const std::string& s) const;  // -1 when absent; exact match
  const std::vector<std::string>& Lines() const { return lines_; }
  void SetText(const std::string& lines);  // lines separated by '\n'

 private:
  std::vector<std::string> lines_;
  std::function<void()> changed_;
};

// Drop-down list with an edit part. Text may hold a text no item has. Code
// writes never run OnChange; the user's pick does (and the user's typing).
class TComboBox : public TControl {
 public:
  TComboBox();
  TStrings Items;
  int ItemIndex() const { return itemIndex_; }
  void SetItemIndex(int i);  // Text := the item (empty for -1)
  const std::string& Text() const { return text_; }
  void SetText(const std::string& v);  // ItemIndex := the matching item or -1
  TComboBoxStyle Style() const { return style_; }

  bool UserPick(int index);  // OnChange when the index changes
  bool UserKeyDown(uint16_t key, TShiftState shift = 0);
  bool UserKeyPress(char key);  // a passed character is appended to Text
  // Each character as a key-down and, unless that discarded it, a key-press.
  bool UserType(std::string_view chars);

  TNotifyEvent OnChange;
  TKeyEvent OnKeyDown;
  TKeyPressEvent OnKeyPress;
  bool SetProperty(std::string_view name, const std::string& value) override;

 private:
  void ItemsChanged();
  void KeyPressed(char key);  // OnKeyPress, then the passed character typed
  int itemIndex_ = -1;
  std::string text_;
  TComboBoxStyle style_ = TComboBoxStyle::csDropDown;
};

// Grid of texts with one fixed (header) row and column. Cells are stored in
// one flat array, column-fast; a cell write costs one string assignment and
// one widgetset call naming the cell. The user selects cells but types none.
class TStringGrid : public TControl {
 public:
  TStringGrid();
  int ColCount() const { return cols_; }
  int RowCount() const { return rows_; }
  void SetColCount(int n);  // keeps the texts of the cells that stay
  void SetRowCount(int n);
  int FixedCols() const { return 1; }
  int FixedRows() const { return 1; }

  // Out-of-range cells read as an empty text and ignore writes.
  const std::string& Cells(int col, int row) const;
  void SetCells(int col, int row, const std::string& text);

  int Col() const { return col_; }
  int Row() const { return row_; }
  // Moving the current cell runs OnSelectCell first; a refusal keeps the cell.
  // Only data cells (not fixed) can be current. False when it did not move.
  bool SetCol(int c) { return MoveTo(c, row_); }
  bool SetRow(int r) { return MoveTo(col_, r); }
  bool MoveTo(int col, int row);
  bool UserSelectCell(int col, int row);

  int DefaultColWidth() const { return defColWidth_; }
  void SetDefaultColWidth(int w);
  int ColWidths(int col) const;
  void SetColWidths(int col, int w);
  int DefaultRowHeight() const { return defRowHeight_; }
  void SetDefaultRowHeight(int h);
  int RowHeights(int row) const;

  // The definition's option list as written ("goRangeSelect,goSmoothScroll"), for the renderer.
  const std::string& Options() const { return options_; }

  TSelectCellEvent OnSelectCell;
  bool SetProperty(std::string_view name, const std::string& value) override;

 private:
  void Resize(int cols, int rows);
  std::string options_;
  int cols_ = 5, rows_ = 5;
  std::vector<std::string> cells_;
  int col_ = 1, row_ = 1;
  int defColWidth_ = 64, defRowHeight_ = 24;
  std::vector<int> colWidths_;  // -1: default
};

// Position is kept inside [Min, Max]; StepIt adds Step and clamps.
class TProgressBar : public TControl {
 public:
  TProgressBar() : TControl(Kind::ProgressBar) {}
  int Min() const { return min_; }
  int Max() const { return max_; }
  int Position() const { return position_; }
  int Step() const { return step_; }
  bool BarShowText() const { return barShowText_; }
  bool Smooth() const { return smooth_; }
  void SetMin(int v);
  void SetMax(int v);
  void SetPosition(int v);
  void SetStep(int v) { step_ = v; }
  void SetBarShowText(bool v);
  void StepIt();
  bool SetProperty(std::string_view name, const std::string& value) override;

 private:
  int min_ = 0, max_ = 100, position_ = 0, step_ = 10;
  bool barShowText_ = false;
  bool smooth_ = false;
};

// Up-down: one step of Increment per click of the user, Position kept in
// [Min, Max]; OnClick runs after every user step, also at a limit.
class TUpDown : public TControl {
 public:
  TUpDown() : TControl(Kind::UpDown) {}
  int Min() const { return min_; }
  int Max() const { return max_; }
  int Position() const { return position_; }
  int Increment() const { return increment_; }
  TUDOrientation Orientation() const { return orientation_; }
  void SetMin(int v);
  void SetMax(int v);
  void SetPosition(int v);  // clamped; runs no OnClick
  bool UserStep(TUDBtnType button);
  TUDClickEvent OnClick;  // hides TControl::OnClick: an up-down's click names the button
  bool UserClick() override { return false; }
  bool SetProperty(std::string_view name, const std::string& value) override;

 private:
  int min_ = 0, max_ = 100, position_ = 0, increment_ = 1;
  TUDOrientation orientation_ = TUDOrientation::udVertical;
};

// Timer: OnTimer runs only inside event processing, every Interval
// milliseconds while Enabled; an interval of 0 never runs. Writing Enabled
// true, or writing Interval while enabled (even the same value), restarts the count.
class TTimer : public TComponent {
 public:
  TTimer() : TComponent(Kind::Timer) {}
  ~TTimer() override;
  unsigned Interval() const { return interval_; }
  void SetInterval(unsigned ms);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool v);
  // Whether the widgetset should be counting for it now.
  bool Running() const { return enabled_ && interval_ > 0; }
  // Called by the widgetset when the interval has passed; runs OnTimer
  // captured, unless the timer was stopped meanwhile.
  void Fire();
  TNotifyEvent OnTimer;
  bool SetProperty(std::string_view name, const std::string& value) override;

 private:
  unsigned interval_ = 1000;
  bool enabled_ = true;
};

class TMenuItem;

// The items of a main menu or of a menu item.
class TMenuItemList {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  TMenuItem* operator[](int i) const { return items_.at(static_cast<size_t>(i)); }
  const std::vector<TMenuItem*>& All() const { return items_; }

 private:
  friend class FormBuilder;
  std::vector<TMenuItem*> items_;
};

class TMainMenu : public TComponent {
 public:
  TMainMenu() : TComponent(Kind::MainMenu) {}
  TMenuItemList Items;  // the menu bar's entries
};

// Menu entry; Caption "-" is a separator. A top-level item without sub-items
// is clicked itself; one with sub-items only opens them.
class TMenuItem : public TComponent {
 public:
  TMenuItem() : TComponent(Kind::MenuItem) {}
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& v);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool v);
  bool Visible() const { return visible_; }
  void SetVisible(bool v);
  bool IsSeparator() const { return caption_ == "-"; }
  TMenuItem* ParentItem() const { return parentItem_; }  // null on the menu bar
  TMainMenu* Menu() const { return menu_; }
  TMenuItemList Items;
  void Click();
  // False when the item, or a parent item, is disabled or hidden, or it is a separator.
  bool UserClick();
  bool IsReachable() const;
  TNotifyEvent OnClick;
  bool SetProperty(std::string_view name, const std::string& value) override;

 private:
  friend class FormBuilder;
  std::string caption_;
  bool enabled_ = true;
  bool visible_ = true;
  TMenuItem* parentItem_ = nullptr;
  TMainMenu* menu_ = nullptr;
};

// File dialog options (bit set).
using TOpenOptions = unsigned;
constexpr TOpenOptions ofOverwritePrompt = 1;
constexpr TOpenOptions ofFileMustExist = 2;
constexpr TOpenOptions ofEnableSizing = 4;
constexpr TOpenOptions ofViewDetail = 8;

struct FileFilter {
  std::string name;     // "Hex Files"
  std::string pattern;  // "*.hex"
};

// What the widgetset answers for a file dialog.
struct FileDialogAnswer {
  bool accepted = false;
  std::string fileName;  // the chosen path, when accepted
  int filterIndex = 0;   // the filter in use at the end, from 1; 0 keeps FilterIndex
};

// Open and save dialogs. Filter is "name|pattern|name|pattern..."; FilterIndex
// counts from 1 (0 is taken as 1). Execute returns whether a file was accepted
// and then holds it in FileName.
class TFileDialog : public TComponent {
 public:
  const std::string& Title() const { return title_; }
  void SetTitle(const std::string& v) { title_ = v; }
  const std::string& Filter() const { return filter_; }
  void SetFilter(const std::string& v) { filter_ = v; }
  std::vector<FileFilter> Filters() const;
  int FilterIndex() const { return filterIndex_; }
  void SetFilterIndex(int i) { filterIndex_ = i; }
  const std::string& FileName() const { return fileName_; }
  void SetFileName(const std::string& v) { fileName_ = v; }
  const std::string& InitialDir() const { return initialDir_; }
  void SetInitialDir(const std::string& v) { initialDir_ = v; }
  const std::string& DefaultExt() const { return defaultExt_; }
  TOpenOptions Options() const { return options_; }
  void SetOptions(TOpenOptions o) { options_ = o; }
  bool IsSave() const { return GetKind() == Kind::SaveDialog; }
  bool Execute();
  bool SetProperty(std::string_view name, const std::string& value) override;

 protected:
  explicit TFileDialog(Kind k) : TComponent(k) {}

 private:
  std::string title_, filter_, fileName_, initialDir_, defaultExt_;
  int filterIndex_ = 1;
  TOpenOptions options_ = 0;
};

class TOpenDialog : public TFileDialog {
 public:
  TOpenDialog() : TFileDialog(Kind::OpenDialog) {}
};

class TSaveDialog : public TFileDialog {
 public:
  TSaveDialog() : TFileDialog(Kind::SaveDialog) {}
};

// Application-wide settings placed on a form: exception capture and hints.
class TApplicationProperties : public TComponent {
 public:
  TApplicationProperties() : TComponent(Kind::ApplicationProperties) {}
  bool CaptureExceptions() const { return captureExceptions_; }
  bool ShowHint() const { return showHint_; }
  int HintPause() const { return hintPause_; }          // [ms]
  int HintHidePause() const { return hintHidePause_; }  // [ms]
  bool HintShortCuts() const { return hintShortCuts_; }
  uint32_t HintColor() const { return hintColor_; }  // 0x00BBGGRR
  bool SetProperty(std::string_view name, const std::string& value) override;

 private:
  bool captureExceptions_ = true;
  bool showHint_ = true;
  int hintPause_ = 500, hintHidePause_ = 2500;
  bool hintShortCuts_ = true;
  uint32_t hintColor_ = 0x80000018;
};

// Creates an empty component of a kind.
std::unique_ptr<TComponent> NewComponent(Kind k);

}  // namespace platform
