#include "platform/qt/QtWidgets.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionGroupBox>
#include <QStyleOptionProgressBar>
#include <QTimer>
#include <algorithm>
#include <cstdlib>

#include "platform/qt/QtText.h"
#include "platform/qt/QtWidgetset.h"

namespace platform::qt {

uint16_t VirtualKey(int qtKey) {
  switch (qtKey) {
    case Qt::Key_Backspace:
      return VK_BACK;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return VK_RETURN;
    case Qt::Key_Escape:
      return VK_ESCAPE;
    case Qt::Key_Delete:
      return VK_DELETE;
    case Qt::Key_Left:
      return VK_LEFT;
    case Qt::Key_Right:
      return VK_RIGHT;
    case Qt::Key_Up:
      return 38;
    case Qt::Key_Down:
      return 40;
    case Qt::Key_Home:
      return VK_HOME;
    case Qt::Key_End:
      return VK_END;
    case Qt::Key_Insert:
      return VK_INSERT;
    default:
      return 0;
  }
}

TShiftState ShiftOf(Qt::KeyboardModifiers m) {
  TShiftState s = 0;
  if (m & Qt::ShiftModifier) s |= ssShift;
  if (m & Qt::ControlModifier) s |= ssCtrl;
  if (m & Qt::AltModifier) s |= ssAlt;
  return s;
}

namespace {
// Ctrl, Alt or Meta held: a shortcut, not typing.
bool IsShortcut(const QKeyEvent* e) {
  return (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0;
}

// Ctrl+A, Ctrl+C, Ctrl+X, Ctrl+V and Ctrl+Insert as the model's key codes; 0
// for any other key. Shift+Delete and Shift+Insert reach the model as keys.
uint16_t SelectionKey(const QKeyEvent* e) {
  if ((e->modifiers() & ~Qt::KeypadModifier) != Qt::ControlModifier) return 0;
  switch (e->key()) {
    case Qt::Key_A:
      return 'A';
    case Qt::Key_C:
      return 'C';
    case Qt::Key_X:
      return 'X';
    case Qt::Key_V:
      return 'V';
    case Qt::Key_Insert:
      return VK_INSERT;
    default:
      return 0;
  }
}

// The typed text of a key event when it is printable, else empty.
QString TypedText(const QKeyEvent* e) {
  const QString t = e->text();
  // By code point: each half of a surrogate pair alone is no printable character.
  for (char32_t ch : t.toUcs4())
    if (!QChar::isPrint(ch)) return {};
  return t;
}
}  // namespace

// ---- FormWindow ------------------------------------------------------------

FormWindow::FormWindow(QtWidgetset& ws, TForm& form)
    : QWidget(nullptr, Qt::Window), ws_(ws), form_(form), client_(new QWidget(this)) {
  setObjectName(FromModel(form.ClassName()));
}

void FormWindow::SetMenuBar(QMenuBar* bar) {
  // A menu click can lead here; the old bar may still be delivering it.
  if (menuBar_) {
    menuBar_->hide();
    menuBar_->deleteLater();
  }
  menuBar_ = bar;
  if (menuBar_) menuBar_->show();
  LayoutInside();
}

int FormWindow::MenuHeight() const { return menuBar_ ? menuBar_->sizeHint().height() : 0; }

void FormWindow::LayoutInside() {
  const int mh = MenuHeight();
  if (menuBar_) menuBar_->setGeometry(0, 0, width(), mh);
  client_->setGeometry(0, mh, width(), std::max(0, height() - mh));
}

void FormWindow::closeEvent(QCloseEvent* e) {
  // The model decides: OnCloseQuery may refuse, and it hides the window itself.
  e->ignore();
  ws_.UserAction([this] { form_.UserClose(); });
}

void FormWindow::keyPressEvent(QKeyEvent* e) {
  const uint16_t vk = VirtualKey(e->key());
  if ((vk == VK_ESCAPE || vk == VK_RETURN) && !IsShortcut(e)) {
    ws_.UserAction([&] { form_.UserKeyDown(vk, ShiftOf(e->modifiers())); });
    e->accept();
    return;
  }
  QWidget::keyPressEvent(e);
}

void FormWindow::moveEvent(QMoveEvent* e) {
  QWidget::moveEvent(e);
  if (ws_.Mirroring() || !isVisible()) return;
  ws_.UserAction([this] { form_.UserMoved(x(), y()); });
}

void FormWindow::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  LayoutInside();
  if (ws_.Mirroring() || !isVisible() || form_.FixedSize()) return;
  const int clientH = std::max(0, height() - MenuHeight());
  if (width() == form_.Width() && clientH == form_.Height()) return;
  ws_.UserAction([this, clientH] { form_.UserResized(width(), clientH); });
}

void FormWindow::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  if (e->type() == QEvent::ActivationChange && isActiveWindow() && !ws_.Mirroring())
    ws_.UserAction([this] { form_.UserActivate(); });
}

// ---- check box, radio button -----------------------------------------------

CheckWidget::CheckWidget(QtWidgetset& ws, TCheckBox& box, QWidget* parent) : QCheckBox(parent), ws_(ws), box_(box) {
  setTristate(false);  // AllowGrayed shows no third state
}

void CheckWidget::nextCheckState() {
  ws_.UserAction([this] { box_.UserClick(); });
  ws_.Resync(box_);
}

RadioWidget::RadioWidget(QtWidgetset& ws, TRadioButton& box, QWidget* parent)
    : QRadioButton(parent), ws_(ws), box_(box) {
  // The model unticks the partner; Qt's own exclusion would decide first.
  setAutoExclusive(false);
}

void RadioWidget::nextCheckState() {
  ws_.UserAction([this] { box_.UserClick(); });
  ws_.Resync(box_);
}

// ---- edit ------------------------------------------------------------------

EditWidget::EditWidget(QtWidgetset& ws, TEdit& edit, QWidget* parent) : QLineEdit(parent), ws_(ws), edit_(edit) {
  // Composed input would bypass the key handlers.
  setAttribute(Qt::WA_InputMethodEnabled, false);
  setAcceptDrops(false);
  // Every edit goes through the model. Should Qt still change the text on its
  // own, that change passed none of the field's rules: the model's text is put back.
  connect(this, &QLineEdit::textEdited, this, [this](const QString&) {
    if (!ws_.Mirroring()) ws_.Resync(edit_);
  });
  // A click, a drag, a double-click, a focus that selects all.
  connect(this, &QLineEdit::cursorPositionChanged, this, [this] { SelectionToModel(); });
  connect(this, &QLineEdit::selectionChanged, this, [this] { SelectionToModel(); });
}

void EditWidget::SelectionToModel() {
  if (ws_.Mirroring()) return;
  const std::string& text = edit_.Text();
  const int caret = ModelIndex(text, cursorPosition());
  int anchor = caret;
  if (hasSelectedText())
    anchor = ModelIndex(text, cursorPosition() == selectionStart() ? selectionEnd() : selectionStart());
  if (std::min(anchor, caret) == edit_.SelStart() && std::abs(caret - anchor) == edit_.SelLength() &&
      caret == edit_.CaretPos())
    return;
  ws_.UserAction([&] { edit_.UserSelect(anchor, caret); });
  ws_.Resync(edit_);
}

namespace {
// The shortcuts that only move the caret or the selection, which Qt may handle.
bool IsCursorShortcut(const QKeyEvent* e) {
  static constexpr QKeySequence::StandardKey moves[] = {
      QKeySequence::MoveToNextWord,      QKeySequence::MoveToPreviousWord,    QKeySequence::SelectNextWord,
      QKeySequence::SelectPreviousWord,  QKeySequence::MoveToStartOfLine,     QKeySequence::MoveToEndOfLine,
      QKeySequence::SelectStartOfLine,   QKeySequence::SelectEndOfLine,       QKeySequence::MoveToStartOfDocument,
      QKeySequence::MoveToEndOfDocument, QKeySequence::SelectStartOfDocument, QKeySequence::SelectEndOfDocument,
      QKeySequence::MoveToStartOfBlock,  QKeySequence::MoveToEndOfBlock,      QKeySequence::SelectStartOfBlock,
      QKeySequence::SelectEndOfBlock};
  return std::any_of(std::begin(moves), std::end(moves), [e](QKeySequence::StandardKey k) { return e->matches(k); });
}
}  // namespace

void EditWidget::keyPressEvent(QKeyEvent* e) {
  if (const uint16_t key = SelectionKey(e)) {
    ws_.UserAction([&] { edit_.UserKeyDown(key, ssCtrl); });
    ws_.Resync(edit_);
    e->accept();
    return;
  }
  if (IsShortcut(e)) {
    // Word moves reach the model as a selection; undo, redo and Qt's other
    // editing shortcuts would edit past the model: the field has none.
    if (IsCursorShortcut(e))
      QLineEdit::keyPressEvent(e);
    else
      e->ignore();
    return;
  }
  if (const uint16_t vk = VirtualKey(e->key())) {
    ws_.UserAction([&] { edit_.UserKeyDown(vk, ShiftOf(e->modifiers())); });
    ws_.Resync(edit_);
    e->accept();
    return;
  }
  const QString typed = TypedText(e);
  if (typed.isEmpty()) {
    e->ignore();
    return;
  }
  const std::string bytes = ToModel(typed);
  ws_.UserAction([&] { edit_.UserType(bytes); });
  ws_.Resync(edit_);
  e->accept();
}

QMenu* EditWidget::CreateEditMenu() {
  auto* menu = new QMenu(this);
  menu->setObjectName(QStringLiteral("EditMenu"));
  const bool selected = edit_.SelLength() > 0;
  auto add = [&](const QString& text, QKeySequence::StandardKey key, bool enabled, auto action) {
    QString caption = text;
    if (key != QKeySequence::UnknownKey)
      caption += QLatin1Char('\t') + QKeySequence(key).toString(QKeySequence::NativeText);
    QAction* a = menu->addAction(caption);
    a->setEnabled(enabled);
    connect(a, &QAction::triggered, this, [this, action] {
      ws_.UserAction([&] { action(edit_); });
      ws_.Resync(edit_);
    });
  };
  add(QLineEdit::tr("Cu&t"), QKeySequence::Cut, selected, [](TEdit& e) { e.UserCut(); });
  add(QLineEdit::tr("&Copy"), QKeySequence::Copy, selected, [](TEdit& e) { e.UserCopy(); });
  add(QLineEdit::tr("&Paste"), QKeySequence::Paste, !ws_.ClipboardText().empty(), [](TEdit& e) { e.UserPaste(); });
  add(QLineEdit::tr("Delete"), QKeySequence::UnknownKey, selected, [](TEdit& e) { e.UserDeleteSelection(); });
  menu->addSeparator();
  add(QLineEdit::tr("Select All"), QKeySequence::SelectAll, edit_.SelLength() < CharCount(edit_.Text()),
      [](TEdit& e) { e.UserSelectAll(); });
  return menu;
}

void EditWidget::contextMenuEvent(QContextMenuEvent* e) {
  QMenu* menu = CreateEditMenu();
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(e->globalPos());
  e->accept();
}

void EditWidget::mouseReleaseEvent(QMouseEvent* e) {
  // Where the window system has a selection clipboard, Qt pastes it on a
  // middle click, past the model; the field takes pastes from the keys and its menu.
  if (e->button() == Qt::MiddleButton) {
    e->accept();
    return;
  }
  QLineEdit::mouseReleaseEvent(e);
}

// ---- combo box -------------------------------------------------------------

ComboWidget::ComboWidget(QtWidgetset& ws, TComboBox& combo, QWidget* parent)
    : QComboBox(parent), ws_(ws), combo_(combo) {
  const bool editable = combo.Style() != TComboBoxStyle::csDropDownList;
  setEditable(editable);
  setInsertPolicy(QComboBox::NoInsert);
  if (editable) {
    setCompleter(nullptr);
    lineEdit()->setAttribute(Qt::WA_InputMethodEnabled, false);
    lineEdit()->installEventFilter(this);
    // Anything Qt edits on its own (context menu) is not the model's text: undo it.
    connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString&) {
      if (!ws_.Mirroring()) ws_.Resync(combo_);
    });
  }
  installEventFilter(this);
  // activated: the user's pick only, never a programmatic index change.
  connect(this, &QComboBox::activated, this, [this](int index) {
    if (ws_.Mirroring()) return;
    ws_.UserAction([&] { combo_.UserPick(index); });
    ws_.Resync(combo_);
  });
}

bool ComboWidget::KeyToModel(QKeyEvent* e) {
  if (const uint16_t vk = VirtualKey(e->key())) {
    ws_.UserAction([&] { combo_.UserKeyDown(vk, ShiftOf(e->modifiers())); });
    return true;
  }
  const QString typed = TypedText(e);
  if (typed.isEmpty()) return false;
  ws_.UserAction([&] { combo_.UserType(ToModel(typed)); });
  return true;
}

bool ComboWidget::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() != QEvent::KeyPress) return QComboBox::eventFilter(watched, e);
  auto* ke = static_cast<QKeyEvent*>(e);
  const int key = ke->key();
  // Focus keys and the keys that open the list stay Qt's.
  if (key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_F4 ||
      ((key == Qt::Key_Down || key == Qt::Key_Up) && (ke->modifiers() & Qt::AltModifier)))
    return false;
  if (IsShortcut(ke)) return true;  // no editing behind the model's back
  KeyToModel(ke);
  ws_.Resync(combo_);
  return true;
}

// ---- label, image ----------------------------------------------------------

ClickLabel::ClickLabel(QtWidgetset& ws, TControl& control, QWidget* parent)
    : QLabel(parent), ws_(ws), control_(control) {}

void ClickLabel::mousePressEvent(QMouseEvent* e) {
  pressed_ = e->button() == Qt::LeftButton;
  QLabel::mousePressEvent(e);
}

void ClickLabel::mouseReleaseEvent(QMouseEvent* e) {
  const bool click = pressed_ && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
  pressed_ = false;
  QLabel::mouseReleaseEvent(e);
  if (click) ws_.UserAction([this] { control_.UserClick(); });
}

// ---- group box, panel ------------------------------------------------------

GroupWidget::GroupWidget(QWidget* parent) : QGroupBox(parent), client_(new QWidget(this)) {}

void GroupWidget::resizeEvent(QResizeEvent* e) {
  QGroupBox::resizeEvent(e);
  QStyleOptionGroupBox opt;
  initStyleOption(&opt);
  client_->setGeometry(style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxContents, this));
}

PanelWidget::PanelWidget(const TPanel& panel, QWidget* parent) : QFrame(parent), panel_(panel) {
  setFrameStyle(QFrame::Panel | QFrame::Raised);
  setLineWidth(1);
}

void PanelWidget::paintEvent(QPaintEvent* e) {
  QFrame::paintEvent(e);
  if (panel_.Caption().empty()) return;
  QPainter p(this);
  p.drawText(contentsRect(), Qt::AlignCenter, FromModel(panel_.Caption()));
}

// ---- up-down ---------------------------------------------------------------

UpDownWidget::UpDownWidget(QtWidgetset& ws, TUpDown& upDown, QWidget* parent)
    : QWidget(parent), upDown_(upDown), next_(new QToolButton(this)), prev_(new QToolButton(this)) {
  const bool horizontal = upDown.Orientation() == TUDOrientation::udHorizontal;
  next_->setArrowType(horizontal ? Qt::RightArrow : Qt::UpArrow);
  prev_->setArrowType(horizontal ? Qt::LeftArrow : Qt::DownArrow);
  for (QToolButton* b : {next_, prev_}) {
    b->setAutoRepeat(false);  // one step per click
    b->setFocusPolicy(Qt::NoFocus);
  }
  connect(next_, &QToolButton::clicked, this,
          [&ws, this] { ws.UserAction([this] { upDown_.UserStep(TUDBtnType::btNext); }); });
  connect(prev_, &QToolButton::clicked, this,
          [&ws, this] { ws.UserAction([this] { upDown_.UserStep(TUDBtnType::btPrev); }); });
}

void UpDownWidget::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  if (upDown_.Orientation() == TUDOrientation::udHorizontal) {
    const int half = width() / 2;
    prev_->setGeometry(0, 0, half, height());
    next_->setGeometry(half, 0, width() - half, height());
  } else {
    const int half = height() / 2;
    next_->setGeometry(0, 0, width(), half);
    prev_->setGeometry(0, half, width(), height() - half);
  }
}

// ---- progress bar ----------------------------------------------------------

ProgressWidget::ProgressWidget(QWidget* parent) : QProgressBar(parent) {
  fresh_.setSingleShot(true);
  connect(&fresh_, &QTimer::timeout, this, [this] {
    stale_ = false;
    update();
  });
}

void ProgressWidget::Show(int min, int max, int value) {
  if (!stale_) {
    stale_ = true;
    fresh_.start(kFreshMs);
  }
  // QProgressBar repaints the window inside setValue, which costs more than
  // the step itself; with updates off for the call it only takes the value,
  // and the fresh frame comes from the timer. The attribute is put back by
  // hand because setUpdatesEnabled(true) would schedule that repaint at once.
  const bool updates = updatesEnabled();
  if (updates) setAttribute(Qt::WA_UpdatesDisabled, true);
  if (minimum() != min || maximum() != max) setRange(min, max);
  setValue(value);
  if (updates) setAttribute(Qt::WA_UpdatesDisabled, false);
}

void ProgressWidget::paintEvent(QPaintEvent*) {
  const qreal dpr = devicePixelRatioF();
  const QSize pixels = (QSizeF(size()) * dpr).toSize();
  const bool fits = frame_.size() == pixels && frame_.devicePixelRatio() == dpr;
  if (!stale_ || !fits) {
    if (!fits) {
      frame_ = QPixmap(pixels);
      frame_.setDevicePixelRatio(dpr);
    }
    frame_.fill(Qt::transparent);
    QPainter p(&frame_);
    QStyleOptionProgressBar opt;
    initStyleOption(&opt);
    style()->drawControl(QStyle::CE_ProgressBar, &opt, &p, this);
  }
  QPainter(this).drawPixmap(0, 0, frame_);
}

}  // namespace platform::qt
