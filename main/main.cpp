// Program entry: the application on the Qt widgetset with its main window.
// For now the main window is an empty stand-in with the main window's frame.
#include <QApplication>

#include <cstdio>
#include <exception>

#include "platform/Forms.h"
#include "platform/qt/QtWidgetset.h"

namespace {

using namespace platform;

class TMainForm : public TForm {
 public:
  static constexpr const char* kClassName = "TMainForm";
  static void Publish(FormClass<TMainForm>&) {}
};

void MainWindowUnitInit() {
  FormDef def;
  def.className = TMainForm::kClassName;
  def.caption = "tovik";
  def.borderStyle = TBorderStyle::bsSingle;
  def.left = 359;
  def.top = 200;
  def.clientWidth = 575;
  def.clientHeight = 486;
  FormRegistry::Register(std::move(def));
}

}  // namespace

int main(int argc, char** argv) {
  // The program reads no arguments of its own, and Qt gets none either.
  static int qtArgc = 1;
  static char* qtArgv[] = {argc > 0 ? argv[0] : const_cast<char*>("tovik"), nullptr};
  QApplication qapp(qtArgc, qtArgv);
  platform::qt::QtWidgetset widgetset;

  MainWindowUnitInit();

  TApplication& app = Application();
  try {
    app.Initialize(widgetset);
    TMainForm* mainForm = nullptr;
    app.CreateForm(mainForm);
    app.Run();
  } catch (const std::exception& e) {
    // A window definition that does not fit its class: nothing to show yet.
    std::fprintf(stderr, "tovik: %s\n", e.what());
    ResetPlatform();
    return 1;
  }
  ResetPlatform();  // the windows go before the widgetset and the QApplication
  return 0;
}
