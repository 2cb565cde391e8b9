// Program entry: the program body on the Qt widgetset.
#include <QApplication>

#include <cstdio>
#include <exception>

#include "main/Program.h"
#include "platform/Forms.h"
#include "platform/qt/QtWidgetset.h"

int main(int argc, char** argv) {
  program::KeepStandardDescriptors();
  // The program reads no arguments of its own, and Qt gets none either.
  static int qtArgc = 1;
  static char* qtArgv[] = {argc > 0 ? argv[0] : const_cast<char*>("tovik"), nullptr};
  QApplication qapp(qtArgc, qtArgv);
  platform::qt::QtWidgetset widgetset;
  int rc = 0;
  try {
    program::MainProgram(widgetset);
  } catch (const std::exception& e) {
    // A window definition that does not fit its class: no window to report in.
    std::fprintf(stderr, "tovik: %s\n", e.what());
    rc = 1;
  }
  platform::ResetPlatform();  // the windows go before the widgetset and the QApplication
  return rc;
}
