// Widgets need a QApplication before the first test makes any.
#include <gtest/gtest.h>

#include <QApplication>

#include <optional>

#include "tests/services/TempDir.h"

namespace {
QtMessageHandler standardHandler = nullptr;

// The offscreen platform reports every window-manager request it cannot do.
void QuietHandler(QtMsgType type, const QMessageLogContext& ctx, const QString& msg) {
  if (msg.startsWith(QLatin1String("This plugin does not support"))) return;
  if (standardHandler) standardHandler(type, ctx, msg);
}
}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Also when started by hand without a display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  standardHandler = qInstallMessageHandler(QuietHandler);
  // Without one Qt makes <tmp>/runtime-<user> and leaves it: give it a folder that goes with the run.
  std::optional<TempDir> runtime;
  if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
    runtime.emplace("qt-runtime");
    qputenv("XDG_RUNTIME_DIR", runtime->Path().c_str());
  }
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
