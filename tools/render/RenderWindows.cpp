// render_windows <outdir> [--or-scratch] [--check-layout <ClassName>]...
//
// Starts the program's windows on the Qt widgetset (offscreen unless
// QT_QPA_PLATFORM says otherwise), shows each of the seven in turn, grabs it
// to <outdir>/<ClassName>.png and hides it again. Each picture is read back
// and must have its window's size. For the windows named by --check-layout
// the real widgets are measured too: every control inside its container,
// no two siblings overlapping, every caption and item fitting its widget.
// With --or-scratch, an <outdir> this user may not write (another user's
// build) gives way to a folder in the scratch folder, removed at the end: the
// pictures are still made and checked. Exit status 0 when everything was
// written and checked, 1 otherwise.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOption>
#include <QTimer>
#include <QToolButton>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "link/ProgrammerLink.h"
#include "main/Program.h"
#include "main/toviku.h"
#include "platform/Forms.h"
#include "tools/ScratchDir.h"
#include "platform/qt/QtWidgetset.h"

namespace {

using platform::TControl;
using platform::TForm;
using platform::qt::QtWidgetset;

std::string Str(const QString& s) { return s.toStdString(); }

std::string Geometry(const QRect& r) {
  return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
         std::to_string(r.height());
}

// Lets the event queue settle: pending resizes reach the group boxes' insides.
void Settle() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// A handler may report something in a message box (a port that cannot be
// opened, say); nobody is there to answer it, so it is answered with its
// default button and noted.
class BoxAnswerer : public QObject {
 public:
  BoxAnswerer() {
    timer_.setInterval(50);
    QObject::connect(&timer_, &QTimer::timeout, this, [] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      std::printf("answered a message box: %s\n", Str(box->text()).c_str());
      if (QAbstractButton* b = box->defaultButton())
        b->click();
      else
        box->reject();
    });
    timer_.start();
  }

 private:
  QTimer timer_;
};

// Measures a shown window's widgets: places, overlaps, and whether each
// caption, item or field content fits the room its widget's style gives it.
class LayoutChecker {
 public:
  explicit LayoutChecker(const TForm& form) : form_(form) {}

  std::vector<std::string> Run() {
    QWidget* window = QtWidgetset::WindowOf(form_);
    const QMenuBar* bar = window->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
    if (bar && bar->sizeHint().width() > window->width()) Problem("the menu bar does not fit the window's width");
    for (const auto& comp : form_.Components()) {
      const auto* ctl = dynamic_cast<const TControl*>(comp.get());
      if (!ctl) continue;
      QWidget* w = QtWidgetset::WidgetOf(*ctl);
      if (!w) {
        Problem(ctl->Name() + " has no widget");
        continue;
      }
      if (!w->isVisible()) continue;  // what the window does not show cannot clash
      CheckPlace(ctl->Name(), w);
      CheckContents(ctl->Name(), w);
    }
    return problems_;
  }

 private:
  void Problem(const std::string& what) { problems_.push_back(form_.ClassName() + ": " + what); }

  void CheckPlace(const std::string& name, QWidget* w) {
    QWidget* container = w->parentWidget();
    const QRect inside(QPoint(0, 0), container->size());
    if (!inside.contains(w->geometry()))
      Problem(name + " at " + Geometry(w->geometry()) + " leaves its container of " + std::to_string(inside.width()) +
              "x" + std::to_string(inside.height()));
    // A bevel is drawn behind the controls it frames; it clashes with nothing.
    if (IsBevel(name)) return;
    for (QObject* o : container->children()) {
      auto* sibling = qobject_cast<QWidget*>(o);
      if (!sibling || sibling == w || !sibling->isVisible() || sibling->objectName().isEmpty()) continue;
      const std::string other = Str(sibling->objectName());
      // Each pair once: from its later name.
      if (other < name && !IsBevel(other) && sibling->geometry().intersects(w->geometry()))
        Problem(name + " overlaps " + other);
    }
  }

  bool IsBevel(const std::string& name) const {
    const platform::TComponent* c = form_.FindComponent(name);
    return c && c->GetKind() == platform::Kind::Bevel;
  }

  void NeedWidth(const std::string& name, const QString& text, int available, const QFontMetrics& fm) {
    const int need = fm.horizontalAdvance(text);
    if (need > available)
      Problem(name + ": \"" + Str(text) + "\" needs " + std::to_string(need) + " px, has " + std::to_string(available));
  }

  void NeedHeight(const std::string& name, int need, int has) {
    if (need > has) Problem(name + " needs " + std::to_string(need) + " px of height, has " + std::to_string(has));
  }

  void CheckContents(const std::string& name, QWidget* w) {
    const QFontMetrics fm = w->fontMetrics();
    QStyle* style = w->style();
    if (auto* box = qobject_cast<QCheckBox*>(w)) {
      QStyleOptionButton opt;
      opt.initFrom(box);
      opt.text = box->text();
      NeedWidth(name, box->text(), style->subElementRect(QStyle::SE_CheckBoxContents, &opt, box).width(), fm);
      NeedHeight(name, std::max(fm.height(), style->pixelMetric(QStyle::PM_IndicatorHeight, &opt, box)), w->height());
    } else if (auto* radio = qobject_cast<QRadioButton*>(w)) {
      QStyleOptionButton opt;
      opt.initFrom(radio);
      opt.text = radio->text();
      NeedWidth(name, radio->text(), style->subElementRect(QStyle::SE_RadioButtonContents, &opt, radio).width(), fm);
      NeedHeight(name, std::max(fm.height(), style->pixelMetric(QStyle::PM_ExclusiveIndicatorHeight, &opt, radio)),
                 w->height());
    } else if (auto* button = qobject_cast<QPushButton*>(w)) {
      QStyleOptionButton opt;
      opt.initFrom(button);
      opt.text = button->text();
      const QRect contents = style->subElementRect(QStyle::SE_PushButtonContents, &opt, button);
      NeedWidth(name, button->text(), contents.width(), fm);
      NeedHeight(name, fm.height(), contents.height());
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
      if (label->pixmap().isNull()) {
        NeedWidth(name, label->text(), label->contentsRect().width(), fm);
        NeedHeight(name, fm.height(), label->contentsRect().height());
      }
    } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
      NeedWidth(name, group->title(), group->width() - 2 * fm.averageCharWidth(), fm);
    } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
      CheckEdit(name, edit);
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
      QStyleOptionComboBox opt;
      opt.initFrom(combo);
      opt.editable = combo->isEditable();
      const QRect field = style->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, combo);
      for (int i = 0; i < combo->count(); ++i) NeedWidth(name, combo->itemText(i), field.width(), fm);
      NeedHeight(name, fm.height(), field.height());
    } else if (qobject_cast<QProgressBar*>(w)) {
      NeedHeight(name, 10, w->height());
    } else {
      for (auto* arrow : w->findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly))
        if (arrow->width() < 12 || arrow->height() < 12)
          Problem(name + ": an arrow button of " + std::to_string(arrow->width()) + "x" +
                  std::to_string(arrow->height()) + " is too small to hit");
    }
  }

  // A field must show its longest content: as many of the widest hex digit
  // as its mask has places, else its own text.
  void CheckEdit(const std::string& name, QLineEdit* edit) {
    const QFontMetrics fm = edit->fontMetrics();
    QString longest = edit->text();
    const auto* model = dynamic_cast<const platform::TMaskEdit*>(form_.FindComponent(name));
    if (model && model->MaskLength() > 0) {
      QChar widest = u'0';
      for (QChar ch : QStringLiteral("0123456789ABCDEF"))
        if (fm.horizontalAdvance(ch) > fm.horizontalAdvance(widest)) widest = ch;
      longest = QString(model->MaskLength(), widest);
    }
    QStyleOptionFrame opt;
    opt.initFrom(edit);
    opt.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, edit);
    const QRect contents = edit->style()->subElementRect(QStyle::SE_LineEditContents, &opt, edit);
    constexpr int kMargins = 2 * 2 + 1;  // QLineEdit's own side margins, and the caret
    NeedWidth(name, longest, contents.width() - kMargins, fm);
    NeedHeight(name, fm.height(), contents.height());
  }

  const TForm& form_;
  std::vector<std::string> problems_;
};

// Shows, grabs, hides; then reads the picture back. Empty on success.
std::string Render(TForm& form, const QDir& out) {
  form.Show();
  Settle();
  QWidget* window = QtWidgetset::WindowOf(form);
  if (!window) return "it has no window";
  const QSize size = window->size();
  const QString path = out.filePath(QString::fromStdString(form.ClassName()) + QStringLiteral(".png"));
  const bool saved = window->grab().save(path, "PNG");
  form.Hide();
  Settle();
  if (!saved) return "cannot write " + Str(path);
  const QImage back(path);
  if (back.isNull()) return "cannot read back " + Str(path);
  if (back.size() != size)
    return Str(path) + " is " + std::to_string(back.width()) + "x" + std::to_string(back.height()) + ", the window " +
           std::to_string(size.width()) + "x" + std::to_string(size.height());
  std::printf("wrote %s (%d x %d)\n", Str(path).c_str(), back.width(), back.height());
  return {};
}

// The offscreen platform reports every window-manager request it cannot do.
QtMessageHandler standardHandler = nullptr;
void QuietHandler(QtMsgType type, const QMessageLogContext& ctx, const QString& msg) {
  if (msg.startsWith(QLatin1String("This plugin does not support"))) return;
  if (standardHandler) standardHandler(type, ctx, msg);
}

// `root`: a settings root of its own, so that the real settings file is never
// read and no real serial port is opened: its port path leads nowhere, and
// the start-up box about it is answered like any other.
int RenderAll(const QDir& out, const std::set<std::string>& checks, const std::string& root) {
  platform::qt::QtWidgetset widgetset;
  BoxAnswerer answerer;
  std::vector<std::string> failures;
  try {
    const std::string home = root + ProgrammerLink::GetLoginName();
    std::filesystem::create_directories(home);
    std::ofstream(home + "/.tovik.conf") << "[Main]\nComPort=" << root << "no-such-port\n";
    toviku::SettingsRoot = root;
    program::InitModules();
    platform::Application().Initialize(widgetset);
    program::CreateWindows();
    std::set<std::string> seen;
    for (const auto& form : platform::Application().Forms()) {
      seen.insert(form->ClassName());
      if (std::string why = Render(*form, out); !why.empty()) failures.push_back(form->ClassName() + ": " + why);
      if (checks.count(form->ClassName())) {
        form->Show();
        Settle();
        for (const std::string& p : LayoutChecker(*form).Run()) failures.push_back(p);
        form->Hide();
        Settle();
      }
    }
    for (const std::string& cls : checks)
      if (!seen.count(cls)) failures.push_back(cls + ": no such window to check");
    if (platform::Application().Forms().size() != 7)
      failures.push_back("the program made " + std::to_string(platform::Application().Forms().size()) +
                         " windows, not 7");
  } catch (const std::exception& e) {
    failures.push_back(std::string("the windows cannot be made: ") + e.what());
  }
  platform::ResetPlatform();  // the windows go before the widgetset and the settings folder
  for (const std::string& f : failures) std::fprintf(stderr, "render_windows: %s\n", f.c_str());
  return failures.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argv[1][0] == '-') {
    std::fprintf(stderr, "usage: render_windows <outdir> [--or-scratch] [--check-layout <ClassName>]...\n");
    return 2;
  }
  std::set<std::string> checks;
  bool orScratch = false;
  for (int i = 2; i < argc; ++i) {
    if (std::string(argv[i]) == "--or-scratch") {
      orScratch = true;
    } else if (std::string(argv[i]) == "--check-layout" && i + 1 < argc) {
      checks.insert(argv[++i]);
    } else {
      std::fprintf(stderr, "render_windows: unknown argument %s\n", argv[i]);
      return 2;
    }
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  standardHandler = qInstallMessageHandler(QuietHandler);
  // The settings root and Qt's runtime folder, removed with what was written there.
  const scratch::ScratchDir scratch("render_windows");
  if (scratch.Path().empty()) {
    std::fprintf(stderr, "render_windows: cannot make a scratch folder\n");
    return 1;
  }
  // Without one Qt makes <tmp>/runtime-<user> and leaves it behind.
  if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
    const std::string runtime = scratch.Path() + "/.qt-runtime";
    std::error_code ec;
    if (std::filesystem::create_directory(runtime, ec)) {
      std::filesystem::permissions(runtime, std::filesystem::perms::owner_all, ec);
      qputenv("XDG_RUNTIME_DIR", runtime.c_str());
    }
  }
  static int qtArgc = 1;
  static char* qtArgv[] = {argv[0], nullptr};
  QApplication app(qtArgc, qtArgv);
  std::string outdir = argv[1];
  QDir out(QString::fromLocal8Bit(outdir.c_str()));
  if (orScratch) {
    out.mkpath(QStringLiteral("."));  // judged as it stands once made, where it can be
    const std::string chosen = scratch::WritableOr(outdir, scratch.Path() + "/windows");
    if (chosen != outdir) {
      std::printf("%s is not this user's to write: the pictures go to the scratch folder\n", outdir.c_str());
      outdir = chosen;
      out.setPath(QString::fromLocal8Bit(outdir.c_str()));
    }
  }
  if (!out.mkpath(QStringLiteral(".")) || ::access(outdir.c_str(), W_OK) != 0) {
    std::fprintf(stderr, "render_windows: cannot make %s\n", outdir.c_str());
    return 1;
  }
  return RenderAll(out, checks, scratch.Path() + "/");
}
