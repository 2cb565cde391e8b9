/*
 * Implements the toolkit's component classes: a name and a factory for each kind, the loading of
 * properties from text, and the handling of user input. Property setters store a value only when
 * it differs, then report it through Changed, which reaches the widgetset only once the owning
 * form is built. SetProperty handlers write fields directly and, with a few marked exceptions,
 * neither notify nor run event handlers. Every User* method goes through RunUser (menu items
 * through their own UserClick), which refuses input unless the control is reachable and otherwise
 * runs the action through Application().HandleEvent. Edits keep their text with an anchor and a
 * caret counted in characters, and TMaskEdit overrides normalizing, inserting and removing so its
 * text keeps the mask's fixed length.
 */
#include "platform/Controls.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "platform/Forms.h"
#include "platform/Parse.h"
#include "platform/Widgetset.h"

namespace platform {

// A value outside the enumerators matches no case and falls through to the generic "component".
const char* KindName(Kind k) {
  switch (k) {
    case Kind::Label:
      return "label";
    case Kind::Button:
      return "button";
    case Kind::SpeedButton:
      return "speed button";
    case Kind::GroupBox:
      return "group box";
    case Kind::Panel:
      return "panel";
    case Kind::Bevel:
      return "bevel";
    case Kind::Image:
      return "image";
    case Kind::Edit:
      return "edit";
    case Kind::MaskEdit:
      return "masked edit";
    case Kind::CheckBox:
      return "check box";
    case Kind::RadioButton:
      return "radio button";
    case Kind::ComboBox:
      return "combo box";
    case Kind::StringGrid:
      return "string grid";
    case Kind::ProgressBar:
      return "progress bar";
    case Kind::UpDown:
      return "up-down";
    case Kind::Timer:
      return "timer";
    case Kind::MainMenu:
      return "main menu";
    case Kind::MenuItem:
      return "menu item";
    case Kind::OpenDialog:
      return "open dialog";
    case Kind::SaveDialog:
      return "save dialog";
    case Kind::ApplicationProperties:
      return "application properties";
    case Kind::Form:
      return "form";
  }
  return "component";
}

// Form and any value outside the enumerators both reach the invalid_argument throw; every other
// kind gets a default-constructed instance.
std::unique_ptr<TComponent> NewComponent(Kind k) {
  switch (k) {
    case Kind::Label:
      return std::make_unique<TLabel>();
    case Kind::Button:
      return std::make_unique<TButton>();
    case Kind::SpeedButton:
      return std::make_unique<TSpeedButton>();
    case Kind::GroupBox:
      return std::make_unique<TGroupBox>();
    case Kind::Panel:
      return std::make_unique<TPanel>();
    case Kind::Bevel:
      return std::make_unique<TBevel>();
    case Kind::Image:
      return std::make_unique<TImage>();
    case Kind::Edit:
      return std::make_unique<TEdit>();
    case Kind::MaskEdit:
      return std::make_unique<TMaskEdit>();
    case Kind::CheckBox:
      return std::make_unique<TCheckBox>();
    case Kind::RadioButton:
      return std::make_unique<TRadioButton>();
    case Kind::ComboBox:
      return std::make_unique<TComboBox>();
    case Kind::StringGrid:
      return std::make_unique<TStringGrid>();
    case Kind::ProgressBar:
      return std::make_unique<TProgressBar>();
    case Kind::UpDown:
      return std::make_unique<TUpDown>();
    case Kind::Timer:
      return std::make_unique<TTimer>();
    case Kind::MainMenu:
      return std::make_unique<TMainMenu>();
    case Kind::MenuItem:
      return std::make_unique<TMenuItem>();
    case Kind::OpenDialog:
      return std::make_unique<TOpenDialog>();
    case Kind::SaveDialog:
      return std::make_unique<TSaveDialog>();
    case Kind::ApplicationProperties:
      return std::make_unique<TApplicationProperties>();
    case Kind::Form:
      break;
  }
  throw std::invalid_argument("unknown component kind");
}

// ---- TComponent ------------------------------------------------------------

bool TComponent::SetProperty(std::string_view, const std::string&) { return false; }

// Changes made before the owning form is built, or with no widgetset, are only stored; nothing is
// reported for them.
void TComponent::Changed(Prop p, int col, int row) {
  if (!owner_ || !owner_->Built()) return;
  if (Widgetset* ws = Application().GetWidgetset()) ws->PropertyChanged(*this, p, col, row);
}

// ---- TControl --------------------------------------------------------------

void TControl::StoreBounds(int left, int top, int width, int height, bool notify) {
  // An unchanged rectangle returns early, so neither a notification nor a realign happens.
  if (left == left_ && top == top_ && width == width_ && height == height_) return;
  // Computed before the fields are overwritten; comparing afterwards would always give false.
  const bool resized = width != width_ || height != height_;
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  if (notify) Changed(Prop::Bounds);
  // Only a size change lays out a windowed control's children again; a pure move leaves their
  // layout as it was.
  if (resized)
    if (auto* w = dynamic_cast<TWinControl*>(this)) w->Realign();
}

void TControl::SetBounds(int left, int top, int width, int height) { StoreBounds(left, top, width, height, true); }

// Alignment is laid out by the parent, so a change realigns the parent and, with it, every aligned
// sibling.
void TControl::SetAlign(TAlign a) {
  if (a == align_) return;
  align_ = a;
  if (parent_) parent_->Realign();
}

void TControl::SetEnabled(bool v) {
  if (v == enabled_) return;
  enabled_ = v;
  Changed(Prop::Enabled);
}

void TControl::SetVisible(bool v) {
  if (v == visible_) return;
  visible_ = v;
  Changed(Prop::Visible);
}

// Enabled only when this control and every ancestor are enabled; a disabled group box disables all
// that it holds.
bool TControl::IsEffectivelyEnabled() const {
  for (const TControl* c = this; c; c = c->parent_)
    if (!c->enabled_) return false;
  return true;
}

// A reachable control is enabled and visible up its whole parent chain, its owner form is showing,
// and no other form is modal.
bool TControl::IsReachable() const {
  for (const TControl* c = this; c; c = c->parent_)
    if (!c->enabled_ || !c->visible_) return false;
  const TForm* f = Owner();
  if (!f || !f->Showing()) return false;
  const TForm* modal = Application().ModalForm();
  // While a modal form is up, only controls on that form take user input.
  return !modal || modal == f;
}

void TControl::SetCaption(const std::string& v) {
  if (v == caption_) return;
  caption_ = v;
  Changed(Prop::Caption);
}

void TControl::SetHint(const std::string& v) {
  if (v == hint_) return;
  hint_ = v;
  Changed(Prop::Hint);
}

void TControl::SetShowHint(bool v) {
  if (v == showHint_) return;
  showHint_ = v;
  Changed(Prop::ShowHint);
}

// A control shows hints through its own flag or its owner form's; f != this stops a form from
// falling back on itself.
bool TControl::EffectiveShowHint() const {
  if (showHint_) return true;
  const TForm* f = Owner();
  return f && f != this && f->ShowHint();
}

void TControl::Click() {
  if (OnClick) OnClick(this);
}

// Before the form is built there is nothing drawn, so the repaint is dropped.
void TControl::Repaint() {
  const TForm* f = Owner();
  if (!f || !f->Built()) return;
  if (Widgetset* ws = Application().GetWidgetset()) ws->RepaintControl(*this);
}

// The result tells the caller whether the input was taken: false means the action never ran.
bool TControl::RunUser(const std::function<void()>& action) {
  if (!IsReachable()) return false;
  Application().HandleEvent(action);
  return true;
}

bool TControl::UserClick() {
  return RunUser([this] { Click(); });
}

// Loading writes fields directly, without Changed and without running OnClick; a name not handled
// here reaches TComponent, which returns false.
bool TControl::SetProperty(std::string_view name, const std::string& value) {
  if (name == "Caption")
    caption_ = value;
  else if (name == "Hint")
    hint_ = value;
  else if (name == "ShowHint")
    showHint_ = ParseBool(value);
  else if (name == "Enabled")
    enabled_ = ParseBool(value);
  else if (name == "Visible")
    visible_ = ParseBool(value);
  else if (name == "TabOrder")
    tabOrder_ = ParseInt(value);
  else if (name == "Align")
    align_ = ParseAlign(value);
  else if (name == "AutoSize" || name == "Color" || name == "ParentColor" || name == "ParentShowHint")
    return true;  // look only: the renderer's defaults serve
  else
    return TComponent::SetProperty(name, value);
  return true;
}

// ---- TWinControl -----------------------------------------------------------

int TWinControl::ClientWidth() const { return InnerWidth(); }
int TWinControl::ClientHeight() const { return InnerHeight(); }

void TWinControl::SetBounds(int left, int top, int width, int height) { TControl::SetBounds(left, top, width, height); }

// Places aligned children in five passes: top, bottom, left, right, then client, each taking space
// from the rectangle l, t, r, b. For an inner area of 200 by 100 with a top child 20 high and a
// left child 50 wide, the top child gets (0,0,200,20), the left child (0,20,50,80) and a client
// child (50,20,150,80). Invisible children are skipped.
void TWinControl::Realign() {
  int l = 0, t = 0, r = InnerWidth(), b = InnerHeight();
  // Sizes are floored at 0, so an overfull parent gives zero-sized children, not negative ones.
  auto place = [](TControl* c, int x, int y, int w, int h) { c->SetBounds(x, y, std::max(0, w), std::max(0, h)); };
  for (TAlign pass : {TAlign::alTop, TAlign::alBottom, TAlign::alLeft, TAlign::alRight, TAlign::alClient}) {
    for (TControl* c : children_) {
      if (c->Align() != pass || !c->Visible()) continue;
      switch (pass) {
        case TAlign::alTop:
          place(c, l, t, r - l, c->Height());
          t += c->Height();
          break;
        case TAlign::alBottom:
          b -= c->Height();
          place(c, l, b, r - l, c->Height());
          break;
        case TAlign::alLeft:
          place(c, l, t, c->Width(), b - t);
          l += c->Width();
          break;
        case TAlign::alRight:
          r -= c->Width();
          place(c, r, t, c->Width(), b - t);
          break;
        case TAlign::alClient:
          place(c, l, t, r - l, b - t);
          break;
        case TAlign::alNone:
          break;
      }
    }
  }
}

// ---- TButton ---------------------------------------------------------------

void TButton::Click() {
  // The form's result is set before OnClick and the showing ends after it,
  // so the handler still runs inside the modal showing.
  TForm* f = Owner();
  // Only a button with a modal result, on a form showing modally, ends the showing.
  const bool ends = modalResult_ != mrNone && f && f->IsModal();
  if (ends) f->modalResult_ = modalResult_;
  TControl::Click();
  // The handler may have closed the form or reset its result; the showing ends only if it is still
  // modal and a result still stands.
  if (ends && f->IsModal() && f->modalResult_ != mrNone) f->SetModalResult(f->modalResult_);
}

bool TButton::SetProperty(std::string_view name, const std::string& value) {
  if (name == "ModalResult")
    modalResult_ = ParseInt(value);
  else if (name == "Default")
    default_ = ParseBool(value);
  else if (name == "Cancel")
    cancel_ = ParseBool(value);
  else
    return TControl::SetProperty(name, value);
  return true;
}

// ---- TBevel, TImage --------------------------------------------------------

bool TBevel::SetProperty(std::string_view name, const std::string& value) {
  if (name == "Shape") {
    static const std::pair<const char*, TBevelShape> shapes[] = {{"bsBox", TBevelShape::bsBox},
                                                                 {"bsFrame", TBevelShape::bsFrame},
                                                                 {"bsLowerLine", TBevelShape::bsLowerLine},
                                                                 {"bsTopLine", TBevelShape::bsTopLine},
                                                                 {"bsBottomLine", TBevelShape::bsBottomLine},
                                                                 {"bsLeftLine", TBevelShape::bsLeftLine},
                                                                 {"bsRightLine", TBevelShape::bsRightLine},
                                                                 {"bsSpacer", TBevelShape::bsSpacer}};
    shape_ = ParseEnum(value, shapes, "bevel shape");
  } else if (name == "Style") {
    static const std::pair<const char*, TBevelStyle> styles[] = {{"bsLowered", TBevelStyle::bsLowered},
                                                                 {"bsRaised", TBevelStyle::bsRaised}};
    style_ = ParseEnum(value, styles, "bevel style");
  } else {
    return TControl::SetProperty(name, value);
  }
  return true;
}

// The picture is stored as its key string and reported as a Picture change.
void TImage::SetPicture(const std::string& key) {
  if (key == picture_) return;
  picture_ = key;
  Changed(Prop::Picture);
}

bool TImage::SetProperty(std::string_view name, const std::string& value) {
  if (name == "Picture")
    picture_ = value;
  else if (name == "Transparent")
    transparent_ = ParseBool(value);
  else
    return TControl::SetProperty(name, value);
  return true;
}

// ---- TEdit -----------------------------------------------------------------

namespace {
// Every clipboard operation goes through the widgetset, and without one it throws logic_error.
Widgetset& ClipboardHolder() {
  Widgetset* ws = Application().GetWidgetset();
  if (!ws) throw std::logic_error("no widgetset to hold the clipboard");
  return *ws;
}

// What a paste puts in a one-line field: the first line, without the control
// characters that typing could not put in either.
std::string PastedText(const std::string& clip) {
  // For example "ab\tc\nd" pastes as "abc": the tab is dropped and the line feed ends the text.
  // Bytes of 128 and above pass, so multibyte characters survive.
  std::string out;
  for (char c : clip) {
    if (c == '\r' || c == '\n') break;
    if (static_cast<unsigned char>(c) >= 32) out += c;
  }
  return out;
}
}  // namespace

// Only ASCII bytes change case; bytes of multibyte characters are returned as they are.
char TEdit::ApplyCase(char c) const {
  const auto u = static_cast<unsigned char>(c);
  // The locale's rules could change a byte of a longer character.
  if (u >= 0x80) return c;
  if (charCase_ == TEditCharCase::ecUppercase) return static_cast<char>(std::toupper(u));
  if (charCase_ == TEditCharCase::ecLowercase) return static_cast<char>(std::tolower(u));
  return c;
}

std::string TEdit::Normalize(const std::string& v) const {
  if (charCase_ == TEditCharCase::ecNormal) return v;
  std::string out = v;
  for (char& c : out) c = ApplyCase(c);
  return out;
}

// OnKeyPress sees only the first byte and may replace it or zero it.
std::string TEdit::PressChar(std::string_view ch) {
  char c = ch.front();
  if (OnKeyPress) OnKeyPress(this, c);
  // A zeroed key is swallowed: the empty result inserts nothing.
  if (c == 0) return {};
  // An untouched first byte lets the whole character through, multibyte ones included.
  if (c == ch.front()) return std::string(ch);
  // A replaced byte stands alone; the rest of a multibyte character is dropped.
  return std::string(1, c);
}

// Both ends are clamped to 0 through the character count, and a notification follows only when
// either end moves.
void TEdit::MoveSelection(int anchor, int caret) {
  const int len = CharCount(text_);
  anchor = std::clamp(anchor, 0, len);
  caret = std::clamp(caret, 0, len);
  if (anchor == anchor_ && caret == caret_) return;
  anchor_ = anchor;
  caret_ = caret;
  Changed(Prop::SelStart);
}

void TEdit::MoveCursor(int pos) { MoveSelection(pos, pos); }

// Anchor and caret are pulled back inside the new text, then the renderer is told before OnChange
// runs.
void TEdit::StoreText(const std::string& v) {
  if (v == text_) return;
  text_ = v;
  const int len = CharCount(text_);
  anchor_ = std::min(anchor_, len);
  caret_ = std::min(caret_, len);
  Changed(Prop::Text);
  if (OnChange) OnChange(this);
}

// Collapses the selection to one caret; the text notification comes before the caret one, and
// OnChange runs last and only when the text changed, so the handler sees the final caret.
void TEdit::Commit(const std::string& t, int caret) {
  const bool changed = t != text_;
  if (changed) text_ = t;
  caret = std::clamp(caret, 0, CharCount(text_));
  const bool moved = anchor_ != caret || caret_ != caret;
  anchor_ = caret_ = caret;
  if (changed) Changed(Prop::Text);
  if (moved) Changed(Prop::SelStart);
  if (changed && OnChange) OnChange(this);
}

// Normalizing applies the field's case rule (and, in a masked edit, the mask), and StoreText runs
// OnChange when the text changes.
void TEdit::SetText(const std::string& v) {
  StoreText(Normalize(v));
  // A masked field is entered at its first position; a plain one after its text.
  MoveCursor(GetKind() == Kind::MaskEdit ? 0 : CharCount(text_));
}

// Selection ends are character positions and are turned into byte offsets for the substring.
std::string TEdit::SelText() const {
  const size_t from = CharOffset(text_, SelStart());
  return text_.substr(from, CharOffset(text_, SelStart() + SelLength()) - from);
}

void TEdit::SetSelStart(int pos) { MoveCursor(pos); }

// A negative length is taken as 0 and collapses the selection at its start.
void TEdit::SetSelLength(int n) { MoveSelection(SelStart(), SelStart() + std::max(0, n)); }

void TEdit::SelectAll() { MoveSelection(0, CharCount(text_)); }

void TEdit::ClearSelection() {
  if (SelLength() > 0) RemoveSelection();
}

void TEdit::CopyToClipboard() {
  if (SelLength() > 0) ClipboardHolder().SetClipboardText(SelText());
}

void TEdit::CutToClipboard() {
  if (SelLength() == 0) return;
  ClipboardHolder().SetClipboardText(SelText());
  RemoveSelection();
}

// Each pasted character passes the OnKeyPress filter as if typed, and the survivors go in as one
// insertion, which replaces the selection.
void TEdit::PasteFromClipboard() {
  const std::string clip = PastedText(ClipboardHolder().ClipboardText());
  // The field's key filter judges each character, as if it were typed.
  std::string s;
  for (size_t i = 0; i < clip.size();) {
    const size_t n = CharBytes(clip, i);
    const std::string c = PressChar(std::string_view(clip).substr(i, n));
    // A handler's result is kept if it is multibyte or a printable single byte; a control
    // character it returns is dropped.
    if (c.size() > 1 || (c.size() == 1 && static_cast<unsigned char>(c[0]) >= 32)) s += c;
    i += n;
  }
  if (!s.empty()) InsertText(s);
}

void TEdit::RemoveSelection() {
  std::string t = text_;
  const size_t from = CharOffset(t, SelStart());
  t.erase(from, CharOffset(t, SelStart() + SelLength()) - from);
  Commit(t, SelStart());
}

// Replaces the selection and keeps as many characters as MaxLength leaves room for; a MaxLength of
// 0 means no limit. With MaxLength 4, text "abcd", "bc" selected and "xyz" inserted: "ad" leaves
// room for 2, "xy" goes in, giving "axyd" with the caret at 3.
void TEdit::InsertText(std::string_view s) {
  std::string t = text_;
  const int start = SelStart();
  const size_t at = CharOffset(t, start);
  t.erase(at, CharOffset(t, start + SelLength()) - at);
  int room = maxLength_ > 0 ? std::max(0, maxLength_ - CharCount(t)) : CharCount(s);
  std::string in;
  for (size_t i = 0; i < s.size() && room > 0; --room) {
    const size_t n = CharBytes(s, i);
    if (n == 1)
      in += ApplyCase(s[i]);
    else
      in.append(s.substr(i, n));
    i += n;
  }
  // This also covers an empty string, so nothing is committed and the selection is not lost.
  if (in.empty()) return;  // nothing fits: the field and its selection stay
  t.insert(at, in);
  // The caret lands just after the inserted text.
  Commit(t, CharIndex(t, at + in.size()));
}

// Modifiers are compared exactly, so Ctrl+Shift+A is not select-all. False sends the key on to
// EditKey.
bool TEdit::CommandKey(uint16_t key, TShiftState shift) {
  const bool ctrl = shift == ssCtrl, shifted = shift == ssShift;
  // Shift+Delete, Ctrl+Insert and Shift+Insert are the older keys for cut,
  // copy and paste; with a mask too, Shift+Delete cuts rather than blanks.
  if (ctrl && key == 'A')
    SelectAll();
  else if ((ctrl && key == 'X') || (shifted && key == VK_DELETE))
    CutToClipboard();
  else if (ctrl && (key == 'C' || key == VK_INSERT))
    CopyToClipboard();
  else if ((ctrl && key == 'V') || (shifted && key == VK_INSERT))
    PasteFromClipboard();
  else
    return false;
  return true;
}

void TEdit::EditKey(uint16_t key, TShiftState shift) {
  const int len = CharCount(text_);
  // Shift is tested as a bit here, unlike CommandKey's exact comparison, so Ctrl+Shift+Left still
  // extends the selection.
  const bool extend = (shift & ssShift) != 0;
  // Without Shift a selection collapses: Left and Right to the end they point at.
  auto go = [&](int to) { extend ? MoveSelection(anchor_, to) : MoveCursor(to); };
  // The character from `pos` taken out, the caret at `pos`.
  auto erase = [&](int pos) {
    // The caret stays at the erased character's position.
    std::string t = text_;
    const size_t from = CharOffset(t, pos);
    t.erase(from, CharBytes(t, from));
    Commit(t, CharIndex(t, from));
  };
  switch (key) {
    case VK_BACK:
      if (SelLength() > 0)
        RemoveSelection();
      else if (caret_ > 0)
        erase(caret_ - 1);
      break;
    case VK_DELETE:
      if (SelLength() > 0)
        RemoveSelection();
      else if (caret_ < len)
        erase(caret_);
      break;
    case VK_LEFT:
      // Without Shift, Left on a selection collapses it to its start; otherwise the caret moves
      // one character, with MoveSelection clamping it at 0.
      go(!extend && SelLength() > 0 ? SelStart() : caret_ - 1);
      break;
    case VK_RIGHT:
      // Right collapses a selection to its end; at the end of the text the clamp keeps the caret
      // where it is.
      go(!extend && SelLength() > 0 ? SelStart() + SelLength() : caret_ + 1);
      break;
    case VK_HOME:
      go(0);
      break;
    case VK_END:
      go(len);
      break;
    default:
      break;
  }
}

void TEdit::EditChar(std::string_view ch) {
  if (ch.size() == 1 && static_cast<unsigned char>(ch[0]) < 32) return;  // control characters edit nothing
  InsertText(ch);
}

// OnKeyDown may zero the key to swallow it; Escape and Return go to the form's DialogKey and edit
// nothing.
bool TEdit::UserKeyDown(uint16_t key, TShiftState shift) {
  return RunUser([&] {
    uint16_t k = key;
    if (OnKeyDown) OnKeyDown(this, k, shift);
    if (k == 0) return;
    if ((k == VK_ESCAPE || k == VK_RETURN) && Owner()) {
      Owner()->DialogKey(k);
      return;
    }
    if (!CommandKey(k, shift)) EditKey(k, shift);
  });
}

bool TEdit::UserKeyPress(char key) {
  return RunUser([&] {
    const std::string c = PressChar(std::string_view(&key, 1));
    if (!c.empty()) EditChar(c);
  });
}

// Each character gets a key code from its first byte; OnKeyDown may zero that code, which drops
// the character. Then OnKeyPress and the edit follow, as for a real keystroke.
bool TEdit::UserType(std::string_view chars) {
  return RunUser([&] {
    for (size_t i = 0; i < chars.size();) {
      const std::string_view ch = chars.substr(i, CharBytes(chars, i));
      i += ch.size();
      // A key discarded on its way down sends no character, as on a real keyboard.
      uint16_t k = KeyCodeOfChar(ch.front());
      if (OnKeyDown) OnKeyDown(this, k, 0);
      if (k == 0) continue;
      const std::string c = PressChar(ch);
      if (!c.empty()) EditChar(c);
    }
  });
}

// Unlike SetText, the caret is not moved; StoreText only pulls it back inside the new text.
bool TEdit::UserSetText(const std::string& v) {
  return RunUser([&] { StoreText(Normalize(v)); });
}

bool TEdit::UserSetSelStart(int pos) {
  return RunUser([&] { MoveCursor(pos); });
}

bool TEdit::UserSelect(int anchor, int caret) {
  return RunUser([&] { MoveSelection(anchor, caret); });
}

bool TEdit::UserCut() {
  return RunUser([this] { CutToClipboard(); });
}

bool TEdit::UserCopy() {
  return RunUser([this] { CopyToClipboard(); });
}

bool TEdit::UserPaste() {
  return RunUser([this] { PasteFromClipboard(); });
}

bool TEdit::UserDeleteSelection() {
  return RunUser([this] { ClearSelection(); });
}

bool TEdit::UserSelectAll() {
  return RunUser([this] { SelectAll(); });
}

bool TEdit::SetProperty(std::string_view name, const std::string& value) {
  if (name == "Text") {
    // The text is fitted to the field's case rule and the caret placed as SetText places it,
    // without any notification or OnChange.
    text_ = Normalize(value);
    anchor_ = caret_ = GetKind() == Kind::MaskEdit ? 0 : CharCount(text_);
  } else if (name == "MaxLength")
    maxLength_ = ParseInt(value);
  else if (name == "CharCase") {
    static const std::pair<const char*, TEditCharCase> cases[] = {{"ecNormal", TEditCharCase::ecNormal},
                                                                  {"ecUppercase", TEditCharCase::ecUppercase},
                                                                  {"ecLowercase", TEditCharCase::ecLowercase}};
    charCase_ = ParseEnum(value, cases, "character case");
    // The stored text is recased, so Text and CharCase may be loaded in either order.
    text_ = Normalize(text_);
  } else {
    return TControl::SetProperty(name, value);
  }
  return true;
}

// ---- TMaskEdit -------------------------------------------------------------

namespace {
// These letters and digits are the positions that take input; any other character of the mask
// stands for itself as a literal.
bool IsMaskChar(char m) {
  switch (m) {
    case 'A':
    case 'a':
    case 'L':
    case 'l':
    case '0':
    case '9':
    case 'C':
    case 'c':
      return true;
    default:
      return false;
  }
}
}  // namespace

// For "00:00;1;_" the positions are "00:00" and the blank is '_'; with no third part the blank
// stays '_'. The current text is then fitted to the new mask.
void TMaskEdit::SetEditMask(const std::string& mask) {
  mask_ = mask;
  // "<positions>;<save literals>;<blank>"
  const size_t p1 = mask.find(';');
  positions_ = mask.substr(0, p1);
  blank_ = '_';
  if (p1 != std::string::npos) {
    const size_t p2 = mask.find(';', p1 + 1);
    if (p2 != std::string::npos && p2 + 1 < mask.size()) blank_ = mask[p2 + 1];
  }
  StoreText(Normalize(Text()));
}

// Callers pass a position below the mask's length. A multibyte byte or a position that is a
// literal is never accepted.
bool TMaskEdit::Accepts(int pos, char c) const {
  const auto u = static_cast<unsigned char>(c);
  if (u >= 0x80) return false;  // a byte of a longer character
  switch (positions_[static_cast<size_t>(pos)]) {
    case 'A':
    case 'a':
      return std::isalnum(u) != 0;
    case 'L':
    case 'l':
      return std::isalpha(u) != 0;
    case '0':
    case '9':
      return std::isdigit(u) != 0;
    case 'C':
    case 'c':
      return u >= 32;
    default:
      return false;
  }
}

// Builds a string exactly as long as the mask. Literal positions also use up one character of v,
// so saved text with its literals lines up: with "00:00", "12x45" gives "12:45" and "1" gives
// "1_:__".
std::string TMaskEdit::Normalize(const std::string& v) const {
  if (positions_.empty()) return TEdit::Normalize(v);
  std::string out(positions_.size(), blank_);
  // Each character of v for one position; one the position cannot hold leaves it blank.
  size_t at = 0;
  for (size_t i = 0; i < positions_.size(); ++i) {
    const size_t n = CharBytes(v, at);
    const bool single = n == 1;
    const char vc = single ? v[at] : '\0';
    at += n;
    if (!IsMaskChar(positions_[i])) {
      out[i] = positions_[i];
      continue;
    }
    if (single) {
      const char c = ApplyCase(vc);
      // The blank character is kept even where the position's class would refuse it, so a blanked
      // position reads back as blank.
      if (c == blank_ || Accepts(static_cast<int>(i), c)) out[i] = c;
    }
  }
  return out;
}

bool TMaskEdit::IsLiteral(int pos) const { return !IsMaskChar(positions_[static_cast<size_t>(pos)]); }

// With a mask, Backspace and Delete blank a position instead of removing it, so the length never
// changes; every other key is handled as in a plain edit.
void TMaskEdit::EditKey(uint16_t key, TShiftState shift) {
  if (positions_.empty() || (key != VK_BACK && key != VK_DELETE)) return TEdit::EditKey(key, shift);
  if (SelLength() > 0) return RemoveSelection();
  std::string t = Text();
  const int pos = CaretPos();
  if (key == VK_BACK) {
    if (pos == 0) return;
    // Backspace over a literal only moves the caret back, and the literal stays.
    if (!IsLiteral(pos - 1)) t[static_cast<size_t>(pos - 1)] = blank_;
    Commit(t, pos - 1);
  } else if (pos < MaskLength()) {
    if (!IsLiteral(pos)) t[static_cast<size_t>(pos)] = blank_;
    Commit(t, pos);
  }
}

// Blanks every input position in the selection, keeps the literals, and leaves the caret at the
// selection's start.
void TMaskEdit::RemoveSelection() {
  if (positions_.empty()) return TEdit::RemoveSelection();
  std::string t = Text();
  const int start = SelStart();
  for (int i = start; i < start + SelLength(); ++i)
    if (!IsLiteral(i)) t[static_cast<size_t>(i)] = blank_;
  Commit(t, start);
}

// Overwrites from the selection's start: each character goes to the next input position and skips
// literals. With "00:00", "__:__" and the caret at 0, "1234" gives "12:34" with the caret at 5.
void TMaskEdit::InsertText(std::string_view s) {
  if (positions_.empty()) return TEdit::InsertText(s);
  std::string t = Text();
  const int start = SelStart();
  for (int i = start; i < start + SelLength(); ++i)
    if (!IsLiteral(i)) t[static_cast<size_t>(i)] = blank_;
  int pos = start;
  bool took = false;
  for (size_t i = 0; i < s.size();) {
    const size_t n = CharBytes(s, i);
    const char ch = s[i];
    i += n;
    while (pos < MaskLength() && IsLiteral(pos)) ++pos;
    if (pos >= MaskLength()) break;  // never more than the mask holds
    // A multibyte character fits no position and is skipped without using one up.
    if (n > 1) continue;             // no position holds it
    const char c = ApplyCase(ch);
    if (!Accepts(pos, c)) continue;  // dropped, as a refused typed character is
    t[static_cast<size_t>(pos++)] = c;
    took = true;
  }
  // The blanked selection lives only in t, so when nothing is taken even the selection's contents
  // survive.
  if (!took) return;  // nothing the mask takes: the field and its selection stay
  while (pos < MaskLength() && IsLiteral(pos)) ++pos;
  Commit(t, pos);
}

void TMaskEdit::EditChar(std::string_view ch) {
  if (positions_.empty()) return TEdit::EditChar(ch);
  if (ch.size() == 1 && static_cast<unsigned char>(ch[0]) < 32) return;
  // Masked typing replaces the character at the caret instead of inserting one.
  InsertText(ch);  // overwrites: the length stays
}

bool TMaskEdit::SetProperty(std::string_view name, const std::string& value) {
  if (name == "EditMask") {
    SetEditMask(value);
    return true;
  }
  if (!TEdit::SetProperty(name, value)) return false;
  // Text and CharCase go through StoreText once more so the loaded text fits the mask; SetEditMask
  // also fits it, so the order of loading does not matter.
  if (name == "Text" || name == "CharCase") StoreText(Normalize(Text()));
  return true;
}

// ---- TCheckBox, TRadioButton -----------------------------------------------

void TCheckBox::ApplyChecked(bool v, bool byUser) {
  // An unchanged state runs no OnClick.
  if (v == checked_) return;
  checked_ = v;
  Changed(Prop::Checked);
  AfterCheck(v);
  // The previous flag comes back even if Click throws, and a nested change inside the handler
  // restores its own value.
  struct Restore {
    bool& flag;
    bool saved;
    ~Restore() { flag = saved; }
  } restore{byUser_, byUser_};
  byUser_ = byUser;
  Click();
}

void TCheckBox::SetChecked(bool v) { ApplyChecked(v, false); }

// A user click toggles the box and runs OnClick with byUser_ true.
bool TCheckBox::UserClick() {
  return RunUser([this] { ApplyChecked(!checked_, true); });
}

bool TCheckBox::SetProperty(std::string_view name, const std::string& value) {
  if (name == "Checked")
    checked_ = ParseBool(value);  // the initial state runs no OnClick
  else if (name == "AllowGrayed")
    allowGrayed_ = ParseBool(value);
  else if (name == "State")
    checked_ = value == "cbChecked";
  else
    return TControl::SetProperty(name, value);
  return true;
}

// Siblings under the same parent are unchecked directly, with no Click, so only the newly checked
// button's OnClick runs.
void TRadioButton::AfterCheck(bool v) {
  if (!v || !Parent()) return;
  for (TControl* c : Parent()->Controls()) {
    auto* r = dynamic_cast<TRadioButton*>(c);
    if (!r || r == this || !r->checked_) continue;
    r->checked_ = false;
    r->Changed(Prop::Checked);
  }
}

// Clicking a button that is already checked changes nothing and runs no handler.
bool TRadioButton::UserClick() {
  return RunUser([this] {
    if (!checked_) ApplyChecked(true, true);
  });
}

// ---- TStrings, TComboBox ---------------------------------------------------

void TStrings::Clear() {
  // Clearing an empty list sends no notification.
  if (lines_.empty()) return;
  lines_.clear();
  if (changed_) changed_();
}

// Returns the new line's index.
int TStrings::Add(const std::string& s) {
  lines_.push_back(s);
  if (changed_) changed_();
  return Count() - 1;
}

int TStrings::IndexOf(const std::string& s) const {
  for (size_t i = 0; i < lines_.size(); ++i)
    if (lines_[i] == s) return static_cast<int>(i);
  return -1;
}

// Splits on line feeds only: "a\nb\n" gives "a","b"; "a\n\nb" gives "a","","b"; "" gives no lines.
// Carriage returns stay in the lines. The change callback runs in every case.
void TStrings::SetText(const std::string& lines) {
  lines_.clear();
  size_t start = 0;
  // A final line feed ends the last line; it starts no empty one.
  while (start < lines.size()) {
    const size_t nl = lines.find('\n', start);
    lines_.push_back(lines.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  if (changed_) changed_();
}

// The list calls ItemsChanged on each change, so the box learns about every edit of its items.
TComboBox::TComboBox() : TControl(Kind::ComboBox), Items([this] { ItemsChanged(); }) {}

void TComboBox::ItemsChanged() {
  Changed(Prop::Items);
  // The list can lose the selected entry; the text stays as it was.
  if (itemIndex_ >= Items.Count()) {
    itemIndex_ = -1;
    Changed(Prop::ItemIndex);
  }
}

void TComboBox::SetItemIndex(int i) {
  // -1 clears the text; any index other than -1 or an existing item throws out_of_range.
  if (i < -1 || i >= Items.Count()) throw std::out_of_range("List index (" + std::to_string(i) + ") out of bounds");
  const std::string t = i < 0 ? std::string() : Items[i];
  if (t != text_) {
    text_ = t;
    Changed(Prop::Text);
  }
  if (i != itemIndex_) {
    itemIndex_ = i;
    Changed(Prop::ItemIndex);
  }
}

void TComboBox::SetText(const std::string& v) {
  if (v != text_) {
    text_ = v;
    Changed(Prop::Text);
  }
  // The index follows the text: the first item equal to it, or -1 when none matches.
  const int i = Items.IndexOf(v);
  if (i != itemIndex_) {
    itemIndex_ = i;
    Changed(Prop::ItemIndex);
  }
}

bool TComboBox::UserPick(int index) {
  // An index outside the list is refused before RunUser, with false as for an unreachable control.
  if (index < 0 || index >= Items.Count()) return false;
  return RunUser([this, index] {
    // OnChange runs only if the pick changed the index or the text.
    const bool change = index != itemIndex_ || text_ != Items[index];
    SetItemIndex(index);
    if (change && OnChange) OnChange(this);
  });
}

bool TComboBox::UserKeyDown(uint16_t key, TShiftState shift) {
  return RunUser([&] {
    uint16_t k = key;
    if (OnKeyDown) OnKeyDown(this, k, shift);
    if ((k == VK_ESCAPE || k == VK_RETURN) && Owner()) Owner()->DialogKey(k);
  });
}

bool TComboBox::UserKeyPress(char key) {
  return RunUser([&] { KeyPressed(key); });
}

// A typed character is appended to the text, since the box keeps no caret; zeroed keys, control
// characters and a drop-down list style add nothing.
void TComboBox::KeyPressed(char key) {
  char c = key;
  if (OnKeyPress) OnKeyPress(this, c);
  if (c == 0 || static_cast<unsigned char>(c) < 32 || style_ == TComboBoxStyle::csDropDownList) return;
  SetText(text_ + c);
  if (OnChange) OnChange(this);
}

bool TComboBox::UserType(std::string_view chars) {
  return RunUser([&] {
    // Goes byte by byte, unlike the edit's character-wise typing.
    for (char ch : chars) {
      // A key discarded on its way down sends no character, as on a real keyboard.
      uint16_t k = KeyCodeOfChar(ch);
      if (OnKeyDown) OnKeyDown(this, k, 0);
      if (k != 0) KeyPressed(ch);
    }
  });
}

bool TComboBox::SetProperty(std::string_view name, const std::string& value) {
  if (name == "Items")
    Items.SetText(value);
  else if (name == "ItemIndex")
    SetItemIndex(ParseInt(value));
  else if (name == "Text")
    SetText(value);
  else if (name == "MaxLength")
    ParseInt(value);
  else if (name == "Style") {
    static const std::pair<const char*, TComboBoxStyle> styles[] = {{"csDropDown", TComboBoxStyle::csDropDown},
                                                                    {"csDropDownList", TComboBoxStyle::csDropDownList},
                                                                    {"csSimple", TComboBoxStyle::csSimple}};
    style_ = ParseEnum(value, styles, "combo box style");
  } else {
    return TControl::SetProperty(name, value);
  }
  return true;
}

// ---- TStringGrid -----------------------------------------------------------

TStringGrid::TStringGrid() : TControl(Kind::StringGrid) { Resize(cols_, rows_); }

// The grid is at least one column by one row. Cells in the overlap of old and new sizes are kept,
// and new columns get width -1, meaning the default.
void TStringGrid::Resize(int cols, int rows) {
  cols = std::max(cols, 1);
  rows = std::max(rows, 1);
  std::vector<std::string> cells(static_cast<size_t>(cols) * static_cast<size_t>(rows));
  if (!cells_.empty()) {
    for (int r = 0; r < std::min(rows, rows_); ++r)
      for (int c = 0; c < std::min(cols, cols_); ++c)
        cells[static_cast<size_t>(r) * static_cast<size_t>(cols) + static_cast<size_t>(c)] =
            std::move(cells_[static_cast<size_t>(r) * static_cast<size_t>(cols_) + static_cast<size_t>(c)]);
  }
  cells_ = std::move(cells);
  cols_ = cols;
  rows_ = rows;
  colWidths_.resize(static_cast<size_t>(cols), -1);
  // The current cell is clamped into the grid and, when there is more than one column or row, off
  // the fixed first one; for a single column it is 0.
  col_ = std::clamp(col_, std::min(1, cols_ - 1), cols_ - 1);
  row_ = std::clamp(row_, std::min(1, rows_ - 1), rows_ - 1);
}

void TStringGrid::SetColCount(int n) {
  if (n == cols_) return;
  Resize(n, rows_);
  Changed(Prop::GridSize);
}

void TStringGrid::SetRowCount(int n) {
  if (n == rows_) return;
  Resize(cols_, n);
  Changed(Prop::GridSize);
}

// Coordinates outside the grid return a reference to a static empty string instead of throwing.
const std::string& TStringGrid::Cells(int col, int row) const {
  static const std::string empty;
  if (col < 0 || row < 0 || col >= cols_ || row >= rows_) return empty;
  return cells_[static_cast<size_t>(row) * static_cast<size_t>(cols_) + static_cast<size_t>(col)];
}

void TStringGrid::SetCells(int col, int row, const std::string& text) {
  // A write outside the grid is ignored; an unchanged cell is not reported.
  if (col < 0 || row < 0 || col >= cols_ || row >= rows_) return;
  std::string& cell = cells_[static_cast<size_t>(row) * static_cast<size_t>(cols_) + static_cast<size_t>(col)];
  if (cell == text) return;
  cell = text;
  Changed(Prop::Cell, col, row);
}

// Fixed cells cannot become current, and OnSelectCell can refuse the move. False means the current
// cell did not change.
bool TStringGrid::MoveTo(int col, int row) {
  if (col < FixedCols() || row < FixedRows() || col >= cols_ || row >= rows_) return false;
  if (col == col_ && row == row_) return false;
  bool canSelect = true;
  if (OnSelectCell) OnSelectCell(this, col, row, canSelect);
  if (!canSelect) return false;
  col_ = col;
  row_ = row;
  Changed(Prop::CurrentCell);
  return true;
}

bool TStringGrid::UserSelectCell(int col, int row) {
  return RunUser([this, col, row] { MoveTo(col, row); });
}

void TStringGrid::SetDefaultColWidth(int w) {
  if (w == defColWidth_) return;
  defColWidth_ = w;
  Changed(Prop::ColWidth, -1, -1);
}

// -1 in colWidths_ stands for the default width, and a column outside the grid also reports the
// default.
int TStringGrid::ColWidths(int col) const {
  if (col < 0 || col >= cols_) return defColWidth_;
  const int w = colWidths_[static_cast<size_t>(col)];
  return w < 0 ? defColWidth_ : w;
}

void TStringGrid::SetColWidths(int col, int w) {
  if (col < 0 || col >= cols_ || colWidths_[static_cast<size_t>(col)] == w) return;
  colWidths_[static_cast<size_t>(col)] = w;
  Changed(Prop::ColWidth, col, -1);
}

void TStringGrid::SetDefaultRowHeight(int h) {
  if (h == defRowHeight_) return;
  defRowHeight_ = h;
  Changed(Prop::RowHeight, -1, -1);
}

// Rows have no height of their own; each one reports the default.
int TStringGrid::RowHeights(int) const { return defRowHeight_; }

bool TStringGrid::SetProperty(std::string_view name, const std::string& value) {
  if (name == "ColCount")
    Resize(ParseInt(value), rows_);
  else if (name == "RowCount")
    Resize(cols_, ParseInt(value));
  else if (name == "DefaultColWidth")
    defColWidth_ = ParseInt(value);
  else if (name == "DefaultRowHeight")
    defRowHeight_ = ParseInt(value);
  else if (name == "FixedCols" || name == "FixedRows") {
    // Only exactly one fixed row and one fixed column are accepted; any other count throws.
    if (ParseInt(value) != 1) throw std::invalid_argument("a grid has one fixed row and one fixed column");
  } else if (name == "Options")
    options_ = value;
  else
    return TControl::SetProperty(name, value);
  return true;
}

// ---- TProgressBar ----------------------------------------------------------

void TProgressBar::SetMin(int v) {
  // Raising Min above Max drags Max up with it, and the position is clamped into the new range.
  if (v == min_) return;
  min_ = v;
  if (max_ < min_) max_ = min_;
  Changed(Prop::Range);
  SetPosition(position_);
}

void TProgressBar::SetMax(int v) {
  if (v == max_) return;
  max_ = v;
  if (min_ > max_) min_ = max_;
  Changed(Prop::Range);
  SetPosition(position_);
}

void TProgressBar::SetPosition(int v) {
  v = std::clamp(v, min_, max_);
  if (v == position_) return;
  position_ = v;
  Changed(Prop::Position);
}

void TProgressBar::SetBarShowText(bool v) {
  if (v == barShowText_) return;
  barShowText_ = v;
  Changed(Prop::BarShowText);
}

// With position 90, step 8 and max 100, one step gives 98 and the next stops at 100.
void TProgressBar::StepIt() {
  // Computed wide so a huge Step cannot overflow past the clamp.
  const long long next = static_cast<long long>(position_) + step_;
  SetPosition(static_cast<int>(std::clamp<long long>(next, min_, max_)));
}

bool TProgressBar::SetProperty(std::string_view name, const std::string& value) {
  if (name == "Min")
    min_ = ParseInt(value);
  else if (name == "Max")
    max_ = ParseInt(value);
  else if (name == "Position")
    position_ = ParseInt(value);
  else if (name == "Step")
    step_ = ParseInt(value);
  else if (name == "BarShowText")
    barShowText_ = ParseBool(value);
  else if (name == "Smooth")
    smooth_ = ParseBool(value);
  else
    return TControl::SetProperty(name, value);
  // Every loaded property clamps the position again; std::max keeps the clamp valid when Min was
  // loaded above Max, which pins the position at Min.
  position_ = std::clamp(position_, min_, std::max(min_, max_));
  return true;
}

// ---- TUpDown ---------------------------------------------------------------

void TUpDown::SetMin(int v) {
  if (v == min_) return;
  min_ = v;
  if (max_ < min_) max_ = min_;
  Changed(Prop::Range);
  SetPosition(position_);
}

void TUpDown::SetMax(int v) {
  if (v == max_) return;
  max_ = v;
  if (min_ > max_) min_ = max_;
  Changed(Prop::Range);
  SetPosition(position_);
}

void TUpDown::SetPosition(int v) {
  v = std::clamp(v, min_, max_);
  if (v == position_) return;
  position_ = v;
  Changed(Prop::Position);
}

// The position is clamped at the ends, and OnClick runs even when a step at a limit moved nothing.
bool TUpDown::UserStep(TUDBtnType button) {
  return RunUser([this, button] {
    SetPosition(button == TUDBtnType::btNext ? position_ + increment_ : position_ - increment_);
    if (OnClick) OnClick(this, button);
  });
}

bool TUpDown::SetProperty(std::string_view name, const std::string& value) {
  if (name == "Min")
    min_ = ParseInt(value);
  else if (name == "Max")
    max_ = ParseInt(value);
  else if (name == "Position")
    position_ = ParseInt(value);
  else if (name == "Increment")
    increment_ = ParseInt(value);
  else if (name == "Orientation") {
    static const std::pair<const char*, TUDOrientation> o[] = {{"udVertical", TUDOrientation::udVertical},
                                                               {"udHorizontal", TUDOrientation::udHorizontal}};
    orientation_ = ParseEnum(value, o, "up-down orientation");
  } else {
    return TControl::SetProperty(name, value);
  }
  // As in the progress bar, std::max keeps the clamp's range valid while Min exceeds Max during
  // loading.
  position_ = std::clamp(position_, min_, std::max(min_, max_));
  return true;
}

// ---- TTimer ----------------------------------------------------------------

namespace {
// A timer of a form being built is started with the form (TApplication).
void TellTimer(TTimer& t, TForm* owner) {
  Widgetset* ws = Application().GetWidgetset();
  if (ws && (!owner || owner->Built())) ws->TimerChanged(t);
}
}  // namespace

// The widgetset is told when the timer dies.
TTimer::~TTimer() {
  if (Widgetset* ws = Application().GetWidgetset()) ws->TimerDestroyed(*this);
}

void TTimer::SetInterval(unsigned ms) {
  // A running timer starts its count again on every interval write; only a stopped timer given the
  // same value returns early.
  const bool restart = enabled_;  // a write restarts a running count, even with the same value
  if (ms == interval_ && !restart) return;
  interval_ = ms;
  TellTimer(*this, Owner());
}

void TTimer::SetEnabled(bool v) {
  if (v == enabled_) return;
  enabled_ = v;
  TellTimer(*this, Owner());
}

// An expiry that arrives after the timer was stopped runs no handler; otherwise OnTimer runs
// through the event handling like any user event.
void TTimer::Fire() {
  if (!Running()) return;
  Application().HandleEvent([this] {
    if (OnTimer) OnTimer(this);
  });
}

// Loading only stores the values; the widgetset is not told here.
bool TTimer::SetProperty(std::string_view name, const std::string& value) {
  if (name == "Interval")
    interval_ = static_cast<unsigned>(ParseInt(value));
  else if (name == "Enabled")
    enabled_ = ParseBool(value);
  else
    return TComponent::SetProperty(name, value);
  return true;
}

// ---- TMenuItem -------------------------------------------------------------

void TMenuItem::SetCaption(const std::string& v) {
  if (v == caption_) return;
  caption_ = v;
  Changed(Prop::Caption);
}

void TMenuItem::SetEnabled(bool v) {
  if (v == enabled_) return;
  enabled_ = v;
  Changed(Prop::Enabled);
}

void TMenuItem::SetVisible(bool v) {
  if (v == visible_) return;
  visible_ = v;
  Changed(Prop::Visible);
}

void TMenuItem::Click() {
  if (OnClick) OnClick(this);
}

// A separator is never reachable. The item and all its parent items must be enabled and visible,
// the owner form showing with this item's menu as its menu and effectively enabled, and no other
// form modal.
bool TMenuItem::IsReachable() const {
  if (IsSeparator()) return false;
  for (const TMenuItem* m = this; m; m = m->parentItem_)
    if (!m->enabled_ || !m->visible_) return false;
  const TForm* f = Owner();
  if (!f || !f->Showing() || f->Menu() != menu_ || !f->IsEffectivelyEnabled()) return false;
  const TForm* modal = Application().ModalForm();
  return !modal || modal == f;
}

// Returns false without running anything when the item is not reachable.
bool TMenuItem::UserClick() {
  if (!IsReachable()) return false;
  Application().HandleEvent([this] { Click(); });
  return true;
}

bool TMenuItem::SetProperty(std::string_view name, const std::string& value) {
  if (name == "Caption")
    caption_ = value;
  else if (name == "Enabled")
    enabled_ = ParseBool(value);
  else if (name == "Visible")
    visible_ = ParseBool(value);
  else
    return TComponent::SetProperty(name, value);
  return true;
}

// ---- TFileDialog -----------------------------------------------------------

std::vector<FileFilter> TFileDialog::Filters() const {
  // The filter string alternates names and patterns between bars: "Hex|*.hex|All|*" gives two
  // pairs. An odd last part serves as both name and pattern, an empty filter gives none, and a
  // trailing bar leaves an empty last part that becomes a pair of empty strings.
  std::vector<FileFilter> out;
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= filter_.size() && !filter_.empty()) {
    const size_t bar = filter_.find('|', start);
    parts.push_back(filter_.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  for (size_t i = 0; i + 1 < parts.size(); i += 2) out.push_back({parts[i], parts[i + 1]});
  if (parts.size() % 2 == 1) out.push_back({parts.back(), parts.back()});
  return out;
}

// Without a widgetset this throws. A cancelled dialog changes nothing, and the filter index is
// kept unless the answer gives a positive one.
bool TFileDialog::Execute() {
  Widgetset* ws = Application().GetWidgetset();
  if (!ws) throw std::logic_error("no widgetset to run a file dialog");
  const FileDialogAnswer a = ws->ExecuteFileDialog(*this);
  if (!a.accepted) return false;
  fileName_ = a.fileName;
  if (a.filterIndex > 0) filterIndex_ = a.filterIndex;
  return true;
}

bool TFileDialog::SetProperty(std::string_view name, const std::string& value) {
  if (name == "Title")
    title_ = value;
  else if (name == "Filter")
    filter_ = value;
  else if (name == "FilterIndex")
    filterIndex_ = ParseInt(value);
  else if (name == "FileName")
    fileName_ = value;
  else if (name == "InitialDir")
    initialDir_ = value;
  else if (name == "DefaultExt")
    defaultExt_ = value;
  else if (name == "Options") {
    static const std::pair<const char*, TOpenOptions> opts[] = {{"ofOverwritePrompt", ofOverwritePrompt},
                                                                {"ofFileMustExist", ofFileMustExist},
                                                                {"ofEnableSizing", ofEnableSizing},
                                                                {"ofViewDetail", ofViewDetail}};
    options_ = ParseSet(value, opts, "file dialog option");
  } else {
    return TComponent::SetProperty(name, value);
  }
  return true;
}

// ---- TApplicationProperties ------------------------------------------------

bool TApplicationProperties::SetProperty(std::string_view name, const std::string& value) {
  if (name == "CaptureExceptions")
    captureExceptions_ = ParseBool(value);
  else if (name == "ShowHint")
    showHint_ = ParseBool(value);
  else if (name == "HintPause")
    hintPause_ = ParseInt(value);
  else if (name == "HintHidePause")
    hintHidePause_ = ParseInt(value);
  else if (name == "HintShortCuts")
    hintShortCuts_ = ParseBool(value);
  else if (name == "HintColor")
    hintColor_ = static_cast<uint32_t>(std::stoul(value, nullptr, 0));
  else
    return TComponent::SetProperty(name, value);
  return true;
}

}  // namespace platform
