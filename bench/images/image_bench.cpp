// image_bench: the program memory window on the Qt widgetset, offscreen.
// Prints the cost of "Fill" on the 8192-word image, with the repaint that
// follows, and of writing the 8192 words one by one while the window is
// shown, as a full chip read does: one cell per word, events processed after
// every byte received (two per word). At 9600 baud a word takes about 4 ms
// on the line, so a cell write must stay well below that.
#include <QApplication>

#include <chrono>
#include <cstdio>

#include "tools/ScratchDir.h"
#include "images/ProgMem.h"
#include "platform/Forms.h"
#include "platform/qt/QtWidgetset.h"
#include "platform/services/Conversions.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

QtMessageHandler standardHandler = nullptr;

// The offscreen platform reports every window-manager request it cannot do.
void QuietHandler(QtMsgType type, const QMessageLogContext& ctx, const QString& msg) {
  if (msg.startsWith(QLatin1String("This plugin does not support"))) return;
  if (standardHandler) standardHandler(type, ctx, msg);
}

}  // namespace

int main(int, char** argv) {
  int qtArgc = 3;
  char platformFlag[] = "-platform";
  char offscreen[] = "offscreen";
  char* qtArgv[] = {argv[0], platformFlag, offscreen, nullptr};
  standardHandler = qInstallMessageHandler(QuietHandler);
  const scratch::QtRuntimeDir runtime;
  QApplication qapp(qtArgc, qtArgv);
  platform::qt::QtWidgetset widgetset;
  ProgMem::ProgMemUnitInit();
  platform::TApplication& app = platform::Application();
  app.Initialize(widgetset);

  const auto c0 = Clock::now();
  app.CreateForm(ProgMem::ProgMemForm);
  const auto c1 = Clock::now();
  ProgMem::TProgMemForm& form = *ProgMem::ProgMemForm;
  form.Show();
  app.ProcessMessages();
  std::printf("program image, %d words, offscreen\n", ProgMem::kProgWords);
  std::printf("create the window (blank image)  %8.3f ms\n", Ms(c1 - c0));

  const int rounds = 20;
  Clock::duration fill{}, repaint{};
  for (int round = 0; round < rounds; ++round) {
    form.ProgMemMaskEdit->SetText(round % 2 ? "3FFF" : "0000");
    const auto t0 = Clock::now();
    form.FillMemBtn->UserClick();
    const auto t1 = Clock::now();
    app.ProcessMessages();
    const auto t2 = Clock::now();
    fill += t1 - t0;
    repaint += t2 - t1;
  }
  std::printf("Fill                             %8.3f ms  (%.0f ns per word)\n", Ms(fill) / rounds,
              Ms(fill) * 1e6 / rounds / ProgMem::kProgWords);
  std::printf("repaint after Fill               %8.3f ms\n", Ms(repaint) / rounds);

  // Writes alone, then writes with the event processing of a block read.
  const auto w0 = Clock::now();
  for (int a = 0; a < ProgMem::kProgWords; ++a) ProgMem::SetWordText(a, platform::IntToHex(a & 0x3FFF, 4));
  const auto w1 = Clock::now();
  app.ProcessMessages();
  for (int a = 0; a < ProgMem::kProgWords; ++a) {
    ProgMem::SetWordText(a, platform::IntToHex(0x3FFF - a, 4));
    app.ProcessMessages();
    app.ProcessMessages();
  }
  const auto w2 = Clock::now();
  std::printf("8192 single writes               %8.3f ms  (%.0f ns per word)\n", Ms(w1 - w0),
              Ms(w1 - w0) * 1e6 / ProgMem::kProgWords);
  std::printf("8192 writes as a chip read       %8.3f ms  (%.3f ms per word, two event passes each)\n", Ms(w2 - w1),
              Ms(w2 - w1) / ProgMem::kProgWords);
  platform::ResetPlatform();
  return 0;
}
