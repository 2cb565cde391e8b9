#include "platform/qt/QtWidgetset.h"

#include <QAction>
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QSocketNotifier>
#include <QStyleFactory>
#include <QTableView>
#include <QTimer>
#include <QToolTip>
#include <QWindow>

#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/qt/GridModel.h"
#include "platform/qt/QtText.h"
#include "platform/qt/QtWidgets.h"
#include "platform/qt/ScreenPlace.h"

namespace platform::qt {

// A model timer on a timerfd. Qt rounds every timer wait of its dispatcher up
// to a whole millisecond, so a QTimer, precise or not, fires up to 1 ms late
// whenever the dispatcher goes to sleep partway through an interval, after
// any other event of the wait (a repaint, a click); the programmer's 25 ms
// waits then last 26. The kernel's timer wakes the dispatcher at the
// deadline itself; the expiry is handled inside event processing only.
class ModelTimer {
 public:
  ModelTimer(QtWidgetset& ws, TTimer& timer) : fd_(::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC)) {
    if (fd_ < 0) throw std::system_error(errno, std::generic_category(), "timerfd_create");
    notifier_ = new QSocketNotifier(static_cast<qintptr>(fd_), QSocketNotifier::Read);
    QObject::connect(notifier_, &QSocketNotifier::activated, notifier_, [this, &ws, &timer] {
      uint64_t expiries = 0;
      // Nothing to read: stopped or restarted since the expiry woke us.
      if (::read(fd_, &expiries, sizeof expiries) != static_cast<ssize_t>(sizeof expiries)) return;
      ws.UserAction([&timer] { timer.Fire(); });
    });
  }
  ~ModelTimer() {
    // The timer may go away inside its own OnTimer: let Qt finish that signal first.
    notifier_->setEnabled(false);
    notifier_->disconnect();
    notifier_->deleteLater();
    ::close(fd_);
  }
  ModelTimer(const ModelTimer&) = delete;
  ModelTimer& operator=(const ModelTimer&) = delete;

  // Every `ms` from now on (restarts the count); 0 stops it. Setting the
  // timer also drops an expiry not yet handled.
  void Set(unsigned ms) {
    itimerspec t{};
    t.it_value.tv_sec = static_cast<time_t>(ms / 1000);
    t.it_value.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
    t.it_interval = t.it_value;
    ::timerfd_settime(fd_, 0, &t, nullptr);
  }

 private:
  int fd_;
  QSocketNotifier* notifier_ = nullptr;
};

namespace {

QObject* Native(const TComponent& c) { return static_cast<QObject*>(c.WidgetsetData()); }

template <class W>
W* As(const TComponent& c) {
  return dynamic_cast<W*>(Native(c));
}

void Attach(TComponent& c, QObject* o) { c.SetWidgetsetData(o); }

// Counts a stretch of model-to-widget writes, also when one throws.
struct MirrorScope {
  int& depth;
  explicit MirrorScope(int& d) : depth(d) { ++depth; }
  ~MirrorScope() { --depth; }
};

// Where a control's children go: the form's client area, a group box's
// inside, or the panel itself.
QWidget* ClientOf(const TWinControl& w) {
  if (auto* f = As<FormWindow>(w)) return f->Client();
  if (auto* g = As<GroupWidget>(w)) return g->Client();
  return As<QWidget>(w);
}

QFrame::Shape FrameShape(TBevelShape s) {
  switch (s) {
    case TBevelShape::bsBox:
    case TBevelShape::bsFrame:
      return QFrame::Box;
    case TBevelShape::bsLowerLine:
    case TBevelShape::bsTopLine:
    case TBevelShape::bsBottomLine:
      return QFrame::HLine;
    case TBevelShape::bsLeftLine:
    case TBevelShape::bsRightLine:
      return QFrame::VLine;
    case TBevelShape::bsSpacer:
      return QFrame::NoFrame;
  }
  return QFrame::Box;
}

// A picture key is a file or resource path, or an XPM image's own text, so a
// window definition can carry its picture without a resource file.
QPixmap PictureOf(const std::string& key) {
  if (key.empty()) return {};
  if (key.rfind("/* XPM */", 0) == 0) {
    QPixmap pm;
    pm.loadFromData(reinterpret_cast<const uchar*>(key.data()), static_cast<uint>(key.size()), "XPM");
    return pm;
  }
  return QPixmap(FromModel(key));
}

// A message box that the frame or Escape closes without any button (Qt
// would otherwise pick an escape button itself).
class MessageBox : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;

 protected:
  void closeEvent(QCloseEvent* e) override { QDialog::closeEvent(e); }
  void keyPressEvent(QKeyEvent* e) override {
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
      reject();
      return;
    }
    QMessageBox::keyPressEvent(e);
  }
};

// Hints appear after the application properties' pause [ms] ...
class HintStyle : public QProxyStyle {
 public:
  HintStyle(QStyle* base, int wakeUpMs) : QProxyStyle(base), wakeUp_(wakeUpMs) {}
  int styleHint(StyleHint hint, const QStyleOption* opt, const QWidget* w, QStyleHintReturn* ret) const override {
    if (hint == SH_ToolTip_WakeUpDelay) return wakeUp_;
    return QProxyStyle::styleHint(hint, opt, w, ret);
  }

 private:
  int wakeUp_;
};

// ... and go after its hide pause [ms].
class HintTimer : public QObject {
 public:
  explicit HintTimer(int hideMs) : hide_(hideMs) {}
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() != QEvent::ToolTip) return false;
    auto* w = qobject_cast<QWidget*>(o);
    if (!w || w->toolTip().isEmpty()) return false;  // the parent's hint, if any
    QToolTip::showText(static_cast<QHelpEvent*>(e)->globalPos(), w->toolTip(), w, QRect(), hide_);
    return true;
  }

 private:
  int hide_;
};

// A filter entry separates its patterns with ";", Qt with blanks.
QString NameFilter(const FileFilter& f) {
  QString pattern = FromModel(f.pattern);
  pattern.replace(QLatin1Char(';'), QLatin1Char(' '));
  return QStringLiteral("%1 (%2)").arg(FromModel(f.name), pattern);
}

}  // namespace

// ---- life ------------------------------------------------------------------

QtWidgetset::QtWidgetset() {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
    throw std::logic_error("the Qt widgetset needs a QApplication");
  // Closing windows is the model's business; Qt must not end loops on its own.
  QApplication::setQuitOnLastWindowClosed(false);
}

QtWidgetset::~QtWidgetset() {
  if (hintTimer_) qApp->removeEventFilter(hintTimer_.get());
  for (auto& [form, loop] : modalLoops_) loop->exit();
  if (mainLoop_) mainLoop_->exit();
  // Forms still alive lose their windows; their components forget them.
  while (!windows_.empty()) FormDestroyed(*windows_.begin()->first);
}

QWidget* QtWidgetset::WindowOf(const TForm& form) { return As<FormWindow>(form); }

QWidget* QtWidgetset::WidgetOf(const TComponent& c) {
  if (dynamic_cast<const TForm*>(&c)) return As<FormWindow>(c);
  if (!dynamic_cast<const TControl*>(&c)) return nullptr;
  return As<QWidget>(c);
}

QAction* QtWidgetset::ActionOf(const TMenuItem& item) { return As<QAction>(item); }

void QtWidgetset::UserAction(const std::function<void()>& action) {
  try {
    action();
  } catch (const std::exception& e) {
    Application().ShowException(e.what());
  } catch (...) {
    Application().ShowException("Unknown exception");
  }
}

void QtWidgetset::Resync(TComponent& c) {
  try {
    MirrorScope scope(mirroring_);
    // Only what the user can change; the rest did not move.
    switch (c.GetKind()) {
      case Kind::Edit:
      case Kind::MaskEdit:
        Mirror(c, Prop::Text, -1, -1);
        break;
      case Kind::CheckBox:
      case Kind::RadioButton:
        Mirror(c, Prop::Checked, -1, -1);
        // The partners of a radio button that the model unticked.
        if (auto* ctl = dynamic_cast<TControl*>(&c); ctl && c.GetKind() == Kind::RadioButton && ctl->Parent())
          for (TControl* sibling : ctl->Parent()->Controls())
            if (sibling->GetKind() == Kind::RadioButton) Mirror(*sibling, Prop::Checked, -1, -1);
        break;
      case Kind::ComboBox:
        Mirror(c, Prop::ItemIndex, -1, -1);
        break;
      case Kind::StringGrid:
        Mirror(c, Prop::CurrentCell, -1, -1);
        break;
      default:
        break;
    }
  } catch (...) {
    // Mirroring reads model values only; nothing of it may escape into Qt.
  }
}

// ---- building --------------------------------------------------------------

void QtWidgetset::FormCreated(TForm& form) {
  MirrorScope scope(mirroring_);
  auto* window = new FormWindow(*this, form);
  Attach(form, window);
  windows_[&form] = window;
  for (const auto& comp : form.Components()) {
    if (auto* ctl = dynamic_cast<TControl*>(comp.get())) BuildControl(*ctl);
    if (auto* props = dynamic_cast<TApplicationProperties*>(comp.get())) ApplyHintSettings(*props);
  }
  BuildMenu(form);
  for (const auto& comp : form.Components()) MirrorAll(*comp);
  MirrorAll(form);
  ChainTabOrder(form);
}

void QtWidgetset::ChainTabOrder(TForm& form) {
  // Depth first, each container's children by TabOrder; those without one
  // follow in definition order.
  std::vector<QWidget*> chain;
  std::function<void(const TWinControl&)> walk = [&](const TWinControl& parent) {
    std::vector<TControl*> kids = parent.Controls();
    std::stable_sort(kids.begin(), kids.end(), [](const TControl* a, const TControl* b) {
      const int ta = a->TabOrder() < 0 ? INT_MAX : a->TabOrder();
      const int tb = b->TabOrder() < 0 ? INT_MAX : b->TabOrder();
      return ta < tb;
    });
    for (TControl* kid : kids) {
      if (QWidget* w = WidgetOf(*kid); w && (w->focusPolicy() & Qt::TabFocus)) chain.push_back(w);
      if (auto* inner = dynamic_cast<TWinControl*>(kid)) walk(*inner);
    }
  };
  walk(form);
  for (size_t i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
}

void QtWidgetset::ApplyHintSettings(const TApplicationProperties& props) {
  const uint32_t c = props.HintColor();
  if ((c & 0xFF000000u) == 0) {  // 00BBGGRR, not a system colour
    QPalette pal = QToolTip::palette();
    pal.setColor(QPalette::ToolTipBase, QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)));
    QToolTip::setPalette(pal);
  }
  QStyle* current = QApplication::style();
  if (auto* hinted = dynamic_cast<HintStyle*>(current)) current = hinted->baseStyle();
  if (QStyle* base = QStyleFactory::create(current->name()))
    QApplication::setStyle(new HintStyle(base, props.HintPause()));
  if (hintTimer_) qApp->removeEventFilter(hintTimer_.get());
  hintTimer_ = std::make_unique<HintTimer>(props.HintHidePause());
  qApp->installEventFilter(hintTimer_.get());
}

// A label sizes itself to its caption, as the windows were laid out with
// labels that grow: a caption wider or taller than the designed box at this
// font is shown whole instead of clipped. The model keeps the designed size.
namespace {
void PlaceControl(const TControl& c, QWidget& w) {
  int width = c.Width(), height = c.Height();
  if (c.GetKind() == Kind::Label) {
    const QSize natural = w.sizeHint();
    width = std::max(width, natural.width());
    height = std::max(height, natural.height());
  }
  w.setGeometry(c.Left(), c.Top(), width, height);
}
}  // namespace

void QtWidgetset::BuildControl(TControl& c) {
  QWidget* parent = ClientOf(*c.Parent());
  QWidget* w = nullptr;
  switch (c.GetKind()) {
    case Kind::Label:
    case Kind::Image:
      w = new ClickLabel(*this, c, parent);
      break;
    case Kind::Button: {
      auto* b = new QPushButton(parent);
      b->setAutoDefault(false);  // Enter goes to the form's default button
      QObject::connect(b, &QPushButton::clicked, b, [this, &c] {
        if (!Mirroring()) UserAction([&c] { c.UserClick(); });
      });
      w = b;
      break;
    }
    case Kind::SpeedButton: {
      auto* b = new QToolButton(parent);
      b->setAutoRaise(true);
      b->setFocusPolicy(Qt::NoFocus);
      QObject::connect(b, &QToolButton::clicked, b, [this, &c] {
        if (!Mirroring()) UserAction([&c] { c.UserClick(); });
      });
      w = b;
      break;
    }
    case Kind::GroupBox:
      w = new GroupWidget(parent);
      break;
    case Kind::Panel:
      w = new PanelWidget(static_cast<TPanel&>(c), parent);
      break;
    case Kind::Bevel: {
      auto* f = new QFrame(parent);
      const auto& bevel = static_cast<TBevel&>(c);
      f->setFrameShape(FrameShape(bevel.Shape()));
      f->setFrameShadow(bevel.Style() == TBevelStyle::bsRaised ? QFrame::Raised : QFrame::Sunken);
      w = f;
      break;
    }
    case Kind::Edit:
    case Kind::MaskEdit:
      w = new EditWidget(*this, static_cast<TEdit&>(c), parent);
      break;
    case Kind::CheckBox:
      w = new CheckWidget(*this, static_cast<TCheckBox&>(c), parent);
      break;
    case Kind::RadioButton:
      w = new RadioWidget(*this, static_cast<TRadioButton&>(c), parent);
      break;
    case Kind::ComboBox:
      w = new ComboWidget(*this, static_cast<TComboBox&>(c), parent);
      break;
    case Kind::StringGrid: {
      auto& grid = static_cast<TStringGrid&>(c);
      auto* view = new QTableView(parent);
      auto* model = new GridModel(grid, view);
      view->setModel(model);
      view->setEditTriggers(QAbstractItemView::NoEditTriggers);
      view->setSelectionBehavior(QAbstractItemView::SelectItems);
      view->setSelectionMode(grid.Options().find("goRangeSelect") != std::string::npos
                                 ? QAbstractItemView::ContiguousSelection
                                 : QAbstractItemView::SingleSelection);
      view->setWordWrap(false);
      view->setCornerButtonEnabled(false);
      view->setShowGrid(true);
      view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
      view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
      // Uniform, fixed sizes: the view never measures the cells (512 rows stay cheap).
      for (QHeaderView* h : {view->horizontalHeader(), view->verticalHeader()}) {
        h->setSectionResizeMode(QHeaderView::Fixed);
        h->setMinimumSectionSize(1);
        h->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        h->setHighlightSections(false);
        h->setSectionsClickable(false);  // a fixed cell is never current
      }
      QObject::connect(view->selectionModel(), &QItemSelectionModel::currentChanged, view,
                       [this, &grid, view](const QModelIndex& now, const QModelIndex&) {
                         if (Mirroring() || !now.isValid()) return;
                         const int col = now.column() + grid.FixedCols();
                         const int row = now.row() + grid.FixedRows();
                         if (col == grid.Col() && row == grid.Row()) return;
                         UserAction([&] { grid.UserSelectCell(col, row); });
                         // A refused move puts the view back on the model's cell.
                         if (grid.Col() != col || grid.Row() != row) {
                           MirrorScope scope(mirroring_);
                           const QModelIndex cur =
                               view->model()->index(grid.Row() - grid.FixedRows(), grid.Col() - grid.FixedCols());
                           view->selectionModel()->setCurrentIndex(cur, QItemSelectionModel::ClearAndSelect);
                         }
                       });
      w = view;
      break;
    }
    case Kind::ProgressBar:
      w = new ProgressWidget(parent);
      break;
    case Kind::UpDown:
      w = new UpDownWidget(*this, static_cast<TUpDown&>(c), parent);
      break;
    default:
      return;  // not a control with a widget
  }
  w->setObjectName(FromModel(c.Name()));
  Attach(c, w);
}

namespace {
// A "-" caption is the model's separator: a line only. Styles that draw a
// separator's text as a section title would otherwise show the dash too.
void ShowCaption(QAction& action, const TMenuItem& item) {
  action.setSeparator(item.IsSeparator());
  action.setText(item.IsSeparator() ? QString() : FromModel(item.Caption()));
}
}  // namespace

void QtWidgetset::BuildMenu(TForm& form) {
  auto* window = As<FormWindow>(form);
  if (!window) return;
  TMainMenu* menu = form.Menu();
  if (!menu) {
    window->SetMenuBar(nullptr);
    return;
  }
  auto* bar = new QMenuBar(window);
  // Depth first; an item with sub-items is a menu, one without an action.
  std::function<void(QWidget*, TMenuItem*)> add = [&](QWidget* container, TMenuItem* item) {
    QAction* action = nullptr;
    if (item->Items.Count() > 0) {
      auto* sub = new QMenu(FromModel(item->Caption()), container);
      action = sub->menuAction();
      for (TMenuItem* child : item->Items.All()) add(sub, child);
    } else {
      action = new QAction(container);
      ShowCaption(*action, *item);
      QObject::connect(action, &QAction::triggered, action, [this, item] {
        if (!Mirroring()) UserAction([item] { item->UserClick(); });
      });
    }
    container->addAction(action);
    Attach(*item, action);
    action->setEnabled(item->Enabled());
    action->setVisible(item->Visible());
  };
  for (TMenuItem* item : menu->Items.All()) add(bar, item);
  window->SetMenuBar(bar);
}

void QtWidgetset::FormDestroyed(TForm& form) {
  if (auto it = modalLoops_.find(&form); it != modalLoops_.end()) it->second->exit();
  for (const auto& comp : form.Components()) {
    if (auto* t = dynamic_cast<TTimer*>(comp.get())) TimerDestroyed(*t);
    comp->SetWidgetsetData(nullptr);
  }
  delete As<FormWindow>(form);
  form.SetWidgetsetData(nullptr);
  windows_.erase(&form);
}

// ---- mirroring -------------------------------------------------------------

void QtWidgetset::PropertyChanged(TComponent& c, Prop p, int col, int row) {
  try {
    Mirror(c, p, col, row);
  } catch (...) {
    // A widget that cannot show a value must not break the model's write.
  }
}

void QtWidgetset::RepaintControl(TControl& c) {
  // repaint(), not update(): the paint must not wait for the event loop.
  if (QWidget* w = WidgetOf(c); w && w->isVisible()) w->repaint();
}

void QtWidgetset::MirrorAll(TComponent& c) {
  static constexpr Prop kControl[] = {Prop::Bounds, Prop::Caption, Prop::Enabled, Prop::Visible, Prop::Hint};
  if (dynamic_cast<TForm*>(&c)) {
    for (Prop p : {Prop::Caption, Prop::ClientSize, Prop::Enabled, Prop::Picture, Prop::Hint}) Mirror(c, p, -1, -1);
    return;
  }
  if (dynamic_cast<TMenuItem*>(&c)) {
    for (Prop p : {Prop::Caption, Prop::Enabled, Prop::Visible}) Mirror(c, p, -1, -1);
    return;
  }
  if (!dynamic_cast<TControl*>(&c)) return;
  for (Prop p : kControl) Mirror(c, p, -1, -1);
  switch (c.GetKind()) {
    case Kind::Edit:
    case Kind::MaskEdit:
      Mirror(c, Prop::Text, -1, -1);
      break;
    case Kind::CheckBox:
    case Kind::RadioButton:
      Mirror(c, Prop::Checked, -1, -1);
      break;
    case Kind::ComboBox:
      Mirror(c, Prop::Items, -1, -1);
      break;
    case Kind::StringGrid:
      Mirror(c, Prop::GridSize, -1, -1);
      Mirror(c, Prop::CurrentCell, -1, -1);
      break;
    case Kind::ProgressBar:
      Mirror(c, Prop::Range, -1, -1);
      Mirror(c, Prop::BarShowText, -1, -1);
      break;
    case Kind::Image:
      Mirror(c, Prop::Picture, -1, -1);
      break;
    default:
      break;
  }
}

void QtWidgetset::MirrorHints(TControl& c) {
  if (auto* w = WidgetOf(c); w && !dynamic_cast<TForm*>(&c))
    w->setToolTip(c.EffectiveShowHint() && !c.Hint().empty() ? FromModel(c.Hint()) : QString());
  if (auto* wc = dynamic_cast<TWinControl*>(&c))
    for (TControl* child : wc->Controls()) MirrorHints(*child);
}

namespace {

// The screens' available areas, the primary screen's first.
QList<QRect> ScreenAreas() {
  QList<QRect> areas;
  QScreen* primary = QGuiApplication::primaryScreen();
  if (primary) areas << primary->availableGeometry();
  for (QScreen* s : QGuiApplication::screens())
    if (s != primary) areas << s->availableGeometry();
  return areas;
}

// A showing's handlers place the window after it is shown, and top and left
// one at a time, so the place is judged once control is back in the event
// loop: (old left, new top) may be off every screen on the way to a place
// that is on one. A window moved onto a screen tells the model where it now
// stands, so the place saved at exit is the one the user saw.
void KeepTitleReachable(QWidget& w, TForm& form) {
  static constexpr char kPending[] = "tovikPlaceCheckPending";
  if (w.property(kPending).toBool()) return;
  w.setProperty(kPending, true);
  // Posted behind what the showing has posted already; the window is the
  // context, so the check goes with it.
  QMetaObject::invokeMethod(
      &w,
      [&w, &form] {
        w.setProperty(kPending, false);
        if (!form.Showing() || !w.isVisible()) return;
        const QPoint place(form.Left(), form.Top());
        const QPoint reachable = ReachablePlace(place, w.frameGeometry().size(), ScreenAreas());
        if (reachable == place) return;
        form.UserMoved(reachable.x(), reachable.y());
        w.move(reachable);
      },
      Qt::QueuedConnection);
}

}  // namespace

void QtWidgetset::PlaceForm(TForm& form) {
  auto* w = As<FormWindow>(form);
  if (!w) return;
  const int mh = w->MenuHeight();
  const QSize size(form.Width(), form.Height() + mh);
  if (form.FixedSize()) {
    w->setFixedSize(size);
  } else {
    // Constraints hold the size inside the frame, menu bar included.
    w->setMinimumSize(form.MinWidth(), form.MinHeight());
    w->setMaximumSize(form.MaxWidth() > 0 ? form.MaxWidth() : QWIDGETSIZE_MAX,
                      form.MaxHeight() > 0 ? form.MaxHeight() : QWIDGETSIZE_MAX);
    w->resize(size);
  }
  w->move(form.Left(), form.Top());  // a window's position is its frame's
  if (form.Showing()) KeepTitleReachable(*w, form);
}

void QtWidgetset::Mirror(TComponent& comp, Prop p, int col, int row) {
  MirrorScope scope(mirroring_);

  if (auto* form = dynamic_cast<TForm*>(&comp)) {
    auto* w = As<FormWindow>(*form);
    if (!w) return;
    switch (p) {
      case Prop::Caption:
        w->setWindowTitle(FromModel(form->Caption()));
        break;
      case Prop::Bounds:
      case Prop::ClientSize:
      case Prop::BorderStyle: {
        Qt::WindowFlags flags = Qt::Window;
        if (form->BorderStyle() == TBorderStyle::bsNone) flags |= Qt::FramelessWindowHint;
        if (form->BorderStyle() == TBorderStyle::bsDialog) flags = Qt::Dialog;
        if (form->BorderStyle() == TBorderStyle::bsToolWindow || form->BorderStyle() == TBorderStyle::bsSizeToolWin)
          flags = Qt::Tool;
        if (form->FixedSize()) flags |= Qt::MSWindowsFixedSizeDialogHint;
        if (w->requestedFlags != flags) {
          w->requestedFlags = flags;
          const bool shown = w->isVisible();
          w->setWindowFlags(flags);  // hides the window
          if (shown) w->show();
        }
        PlaceForm(*form);
        break;
      }
      case Prop::Enabled:
        w->setEnabled(form->Enabled());
        break;
      case Prop::Picture:
        w->setWindowIcon(QIcon(PictureOf(form->Icon())));
        break;
      case Prop::Hint:
      case Prop::ShowHint:
        for (TControl* child : form->Controls()) MirrorHints(*child);
        break;
      case Prop::Menu:
        BuildMenu(*form);
        PlaceForm(*form);
        break;
      case Prop::ModalResult:
        if (form->ModalResult() != mrNone)
          if (auto it = modalLoops_.find(form); it != modalLoops_.end()) it->second->exit();
        break;
      default:
        break;
    }
    return;
  }

  if (auto* item = dynamic_cast<TMenuItem*>(&comp)) {
    if (p == Prop::MenuItems) {
      if (item->Owner()) BuildMenu(*item->Owner());
      return;
    }
    QAction* a = As<QAction>(*item);
    if (!a) return;
    if (p == Prop::Caption) {
      ShowCaption(*a, *item);
    } else if (p == Prop::Enabled) {
      a->setEnabled(item->Enabled());
    } else if (p == Prop::Visible) {
      a->setVisible(item->Visible());
    }
    return;
  }
  if (dynamic_cast<TMainMenu*>(&comp)) {
    if (p == Prop::MenuItems && comp.Owner()) BuildMenu(*comp.Owner());
    return;
  }

  auto* ctl = dynamic_cast<TControl*>(&comp);
  QWidget* w = ctl ? As<QWidget>(*ctl) : nullptr;
  if (!w) return;
  switch (p) {
    case Prop::Bounds:
      PlaceControl(*ctl, *w);
      return;
    case Prop::Enabled:
      w->setEnabled(ctl->Enabled());
      return;
    case Prop::Visible:
      w->setVisible(ctl->Visible());
      return;
    case Prop::Hint:
    case Prop::ShowHint:
      MirrorHints(*ctl);
      return;
    default:
      break;
  }

  if (auto* edit = dynamic_cast<TEdit*>(ctl)) {
    auto* e = static_cast<QLineEdit*>(w);
    if (p == Prop::Text) {
      const QString t = FromModel(edit->Text());
      if (e->text() != t) e->setText(t);
    }
    // setText leaves the caret at the end, so the selection follows every text too.
    if (p == Prop::Text || p == Prop::SelStart) {
      const std::string& text = edit->Text();
      const int end = edit->SelStart() + edit->SelLength();
      const int caret = QtIndex(text, edit->CaretPos());
      const int anchor = QtIndex(text, edit->CaretPos() == end ? edit->SelStart() : end);
      if (anchor == caret) {
        if (e->hasSelectedText() || e->cursorPosition() != caret) e->setCursorPosition(caret);
      } else if (e->selectionStart() != std::min(anchor, caret) || e->selectionLength() != std::abs(caret - anchor) ||
                 e->cursorPosition() != caret) {
        e->setSelection(anchor, caret - anchor);  // the caret ends at `caret`
      }
    }
    return;
  }
  if (auto* box = dynamic_cast<TCheckBox*>(ctl)) {
    auto* b = static_cast<QAbstractButton*>(w);
    if (p == Prop::Caption) b->setText(FromModel(box->Caption()));
    if (p == Prop::Checked) b->setChecked(box->Checked());
    return;
  }
  if (auto* combo = dynamic_cast<TComboBox*>(ctl)) {
    auto* cb = static_cast<QComboBox*>(w);
    if (p == Prop::Items) {
      QStringList items;
      for (const std::string& s : combo->Items.Lines()) items << FromModel(s);
      cb->clear();
      cb->addItems(items);
    }
    if (p == Prop::Items || p == Prop::ItemIndex || p == Prop::Text) {
      if (cb->currentIndex() != combo->ItemIndex()) cb->setCurrentIndex(combo->ItemIndex());
      const QString text = FromModel(combo->Text());
      if (cb->isEditable()) {
        if (cb->lineEdit()->text() != text) cb->lineEdit()->setText(text);
      } else {
        cb->setPlaceholderText(combo->ItemIndex() < 0 ? text : QString());
      }
    }
    return;
  }
  if (auto* grid = dynamic_cast<TStringGrid*>(ctl)) {
    auto* view = static_cast<QTableView*>(w);
    auto* model = static_cast<GridModel*>(view->model());
    switch (p) {
      case Prop::Cell:
        model->CellChanged(col, row);
        break;
      case Prop::CurrentCell: {
        const QModelIndex cur = model->index(grid->Row() - grid->FixedRows(), grid->Col() - grid->FixedCols());
        if (cur.isValid() && view->currentIndex() != cur) {
          view->selectionModel()->setCurrentIndex(cur, QItemSelectionModel::ClearAndSelect);
          // Before the first layout the viewport has no size yet: scrolling would only misplace it.
          if (view->isVisible()) view->scrollTo(cur);
        }
        break;
      }
      case Prop::GridSize:
        model->SizeChanged();
        [[fallthrough]];
      case Prop::ColWidth:
      case Prop::RowHeight:
        view->verticalHeader()->setDefaultSectionSize(grid->DefaultRowHeight());
        view->horizontalHeader()->setFixedHeight(grid->RowHeights(0));
        view->verticalHeader()->setFixedWidth(grid->ColWidths(0));
        for (int c = grid->FixedCols(); c < grid->ColCount(); ++c)
          view->horizontalHeader()->resizeSection(c - grid->FixedCols(), grid->ColWidths(c));
        if (p == Prop::GridSize) Mirror(comp, Prop::CurrentCell, -1, -1);
        break;
      default:
        break;
    }
    return;
  }
  if (auto* bar = dynamic_cast<TProgressBar*>(ctl)) {
    auto* pb = static_cast<ProgressWidget*>(w);
    if (p == Prop::Range || p == Prop::Position) pb->Show(bar->Min(), bar->Max(), bar->Position());
    if (p == Prop::BarShowText) pb->setTextVisible(bar->BarShowText());
    return;
  }
  if (auto* image = dynamic_cast<TImage*>(ctl)) {
    if (p == Prop::Picture) static_cast<QLabel*>(w)->setPixmap(PictureOf(image->Picture()));
    return;
  }
  if (p != Prop::Caption) return;
  const QString caption = FromModel(ctl->Caption());
  if (auto* label = dynamic_cast<QLabel*>(w)) {
    label->setText(caption);
    PlaceControl(*ctl, *w);
  } else if (auto* button = dynamic_cast<QAbstractButton*>(w))
    button->setText(caption);
  else if (auto* group = dynamic_cast<QGroupBox*>(w))
    group->setTitle(caption);
  else
    w->update();  // the panel paints its caption
}

// ---- showing ---------------------------------------------------------------

void QtWidgetset::ShowForm(TForm& form) {
  auto* w = As<FormWindow>(form);
  if (!w) return;
  MirrorScope scope(mirroring_);
  PlaceForm(form);
  w->show();
  w->raise();
  w->activateWindow();
}

void QtWidgetset::HideForm(TForm& form) {
  auto* w = As<FormWindow>(form);
  if (!w) return;
  MirrorScope scope(mirroring_);
  w->hide();
  // Modality can only change while hidden; the next showing may be modeless.
  if (w->windowModality() != Qt::NonModal) w->setWindowModality(Qt::NonModal);
}

void QtWidgetset::RunModal(TForm& form) {
  auto* w = As<FormWindow>(form);
  if (!w || Application().Terminated()) return;
  {
    MirrorScope scope(mirroring_);
    if (w->isVisible()) w->hide();
    w->setWindowModality(Qt::ApplicationModal);
    PlaceForm(form);
    w->show();
    if (const TForm* main = Application().MainForm(); main && main != &form)
      if (QWidget* mw = WindowOf(*main); mw && mw->windowHandle() && w->windowHandle())
        w->windowHandle()->setTransientParent(mw->windowHandle());
    w->raise();
    w->activateWindow();
  }
  if (form.ModalResult() != mrNone) return;
  QEventLoop loop;
  modalLoops_[&form] = &loop;
  loop.exec(QEventLoop::DialogExec);
  modalLoops_.erase(&form);
}

void QtWidgetset::ProcessMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void QtWidgetset::WaitAndProcessMessages() {
  QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void QtWidgetset::RunMainLoop() {
  if (Application().Terminated()) return;
  QEventLoop loop;
  QEventLoop* outer = mainLoop_;
  mainLoop_ = &loop;
  loop.exec();
  mainLoop_ = outer;
}

void QtWidgetset::Terminate() {
  for (auto& [form, loop] : modalLoops_) loop->exit();
  if (mainLoop_) mainLoop_->exit();
}

ScreenSize QtWidgetset::Screen() const {
  const QScreen* s = QGuiApplication::primaryScreen();
  if (!s) return {};
  const QRect g = s->geometry();
  return {g.width(), g.height()};
}

std::string QtWidgetset::ClipboardText() const { return ToModel(QGuiApplication::clipboard()->text()); }

void QtWidgetset::SetClipboardText(const std::string& text) { QGuiApplication::clipboard()->setText(FromModel(text)); }

// ---- boxes and dialogs -----------------------------------------------------

TModalResult QtWidgetset::ShowMessageBox(const MessageBoxRequest& box) {
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  switch (box.type) {
    case TMsgDlgType::mtWarning:
      icon = QMessageBox::Warning;
      break;
    case TMsgDlgType::mtError:
      icon = QMessageBox::Critical;
      break;
    case TMsgDlgType::mtInformation:
      icon = QMessageBox::Information;
      break;
    case TMsgDlgType::mtConfirmation:
      icon = QMessageBox::Question;
      break;
    case TMsgDlgType::mtCustom:
      break;
  }
  QWidget* parent = QApplication::activeModalWidget();
  if (!parent) parent = QApplication::activeWindow();
  MessageBox mb(icon, FromModel(box.caption), LinesFromModel(box.text), QMessageBox::NoButton, parent);
  static constexpr std::pair<TMsgDlgButtons, QMessageBox::StandardButton> kButtons[] = {
      {mbOK, QMessageBox::Ok},        {mbCancel, QMessageBox::Cancel}, {mbYes, QMessageBox::Yes},
      {mbNo, QMessageBox::No},        {mbAbort, QMessageBox::Abort},   {mbRetry, QMessageBox::Retry},
      {mbIgnore, QMessageBox::Ignore}};
  std::vector<std::pair<QAbstractButton*, TModalResult>> answers;
  const TMsgDlgButtons set = box.buttons == 0 ? mbOK : box.buttons;
  for (const auto& [bit, standard] : kButtons) {
    if (!(set & bit)) continue;
    QAbstractButton* b = mb.addButton(standard);
    answers.emplace_back(b, ResultOfButton(bit));
    if (answers.size() == 1) mb.setDefaultButton(static_cast<QPushButton*>(b));
  }
  mb.exec();
  for (const auto& [b, result] : answers)
    if (mb.clickedButton() == b) return result;
  return mrNone;
}

FileDialogAnswer QtWidgetset::ExecuteFileDialog(const TFileDialog& dialog) {
  QWidget* parent = QApplication::activeModalWidget();
  if (!parent) parent = QApplication::activeWindow();
  QFileDialog fd(parent, FromModel(dialog.Title()));
  fd.setOption(QFileDialog::DontUseNativeDialog, true);
  QStringList filters;
  for (const FileFilter& f : dialog.Filters()) filters << NameFilter(f);
  if (!filters.isEmpty()) {
    fd.setNameFilters(filters);
    const int index = std::clamp(dialog.FilterIndex() <= 0 ? 1 : dialog.FilterIndex(), 1, int(filters.size()));
    fd.selectNameFilter(filters[index - 1]);
  }
  const TOpenOptions opts = dialog.Options();
  if (dialog.IsSave()) {
    fd.setAcceptMode(QFileDialog::AcceptSave);
    fd.setFileMode(QFileDialog::AnyFile);
    fd.setOption(QFileDialog::DontConfirmOverwrite, !(opts & ofOverwritePrompt));
  } else {
    fd.setAcceptMode(QFileDialog::AcceptOpen);
    fd.setFileMode((opts & ofFileMustExist) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  }
  if (!dialog.DefaultExt().empty()) fd.setDefaultSuffix(FromModel(dialog.DefaultExt()));
  if (!dialog.InitialDir().empty()) fd.setDirectory(FromModel(dialog.InitialDir()));
  if (!dialog.FileName().empty()) {
    const QFileInfo preset(FromModel(dialog.FileName()));
    if (dialog.InitialDir().empty() && preset.dir().exists()) fd.setDirectory(preset.absolutePath());
    fd.selectFile(preset.fileName());
  }
  FileDialogAnswer answer;
  if (fd.exec() != QDialog::Accepted || fd.selectedFiles().isEmpty()) return answer;
  answer.accepted = true;
  answer.fileName = ToModel(fd.selectedFiles().first());
  answer.filterIndex = filters.isEmpty() ? 0 : int(filters.indexOf(fd.selectedNameFilter())) + 1;
  return answer;
}

// ---- timers ----------------------------------------------------------------

void QtWidgetset::TimerChanged(TTimer& timer) {
  std::unique_ptr<ModelTimer>& t = timers_[&timer];
  if (!t) t = std::make_unique<ModelTimer>(*this, timer);
  t->Set(timer.Running() ? timer.Interval() : 0);
}

void QtWidgetset::TimerDestroyed(TTimer& timer) { timers_.erase(&timer); }

}  // namespace platform::qt
