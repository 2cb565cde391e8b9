// grid_bench: the program memory grid (17 x 513 cells) on the Qt widgetset,
// offscreen. Prints the cost of filling every cell through the model, of the
// repaint that follows, and of walking the current cell down every row as a
// user scrolling through the image would.
#include <QApplication>

#include <chrono>
#include <cstdio>

#include "tools/ScratchDir.h"
#include "platform/FormData.h"
#include "platform/Forms.h"
#include "platform/qt/QtWidgetset.h"

namespace {

using namespace platform;
using Clock = std::chrono::steady_clock;

// A form with one published field, Grid, which matches by name the control "Grid" that Register
// defines for this class name.
class TGridBenchForm : public TForm {
 public:
  static constexpr const char* kClassName = "TGridBenchForm";
  TStringGrid* Grid = nullptr;
  static void Publish(FormClass<TGridBenchForm>& c) { FORM_FIELD(c, TGridBenchForm, Grid); }
};

// Called in main before CreateForm builds TGridBenchForm. The definition is filed under the form's
// class name.
void Register() {
  FormDef def;
  def.className = TGridBenchForm::kClassName;
  def.caption = "Program Memory";
  def.left = 10;
  def.top = 10;
  def.clientWidth = 700;
  def.clientHeight = 500;
  // 17 columns by 513 rows. The loops in main skip column and row 0, which leaves 16 x 512 = 8192
  // image cells.
  def.controls = {{Kind::StringGrid,
                   "Grid",
                   "",
                   {0, 0, 700, 500},
                   {{"ColCount", "17"}, {"RowCount", "513"}, {"DefaultColWidth", "40"}, {"DefaultRowHeight", "18"}},
                   {}}};
  FormRegistry::Register(std::move(def));
}

// Milliseconds as a double, so that 1500 us gives 1.5.
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

}  // namespace

int main(int, char** argv) {
  int qtArgc = 3;
  char platformFlag[] = "-platform";
  char offscreen[] = "offscreen";
  char* qtArgv[] = {argv[0], platformFlag, offscreen, nullptr};
  const scratch::QtRuntimeDir runtime;
  QApplication qapp(qtArgc, qtArgv);
  platform::qt::QtWidgetset widgetset;
  Register();
  TApplication& app = Application();
  app.Initialize(widgetset);
  TGridBenchForm* form = nullptr;
  app.CreateForm(form);
  form->Show();
  app.ProcessMessages();
  TStringGrid& g = *form->Grid;

  const int rounds = 20;
  Clock::duration fill{}, repaint{};
  for (int round = 0; round < rounds; ++round) {
    // Rounds alternate between two texts, so each round writes a value other than the one the
    // cells already hold.
    const char* text = round % 2 ? "3FFF" : "0000";
    auto t0 = Clock::now();
    for (int r = 1; r < g.RowCount(); ++r)
      for (int c = 1; c < g.ColCount(); ++c) g.SetCells(c, r, text);
    auto t1 = Clock::now();
    // Messages are processed only after t1, so the repaint the writes cause lands in `repaint` and
    // not in `fill`.
    app.ProcessMessages();
    auto t2 = Clock::now();
    fill += t1 - t0;
    repaint += t2 - t1;
  }
  // Header row and column excluded: (513 - 1) * (17 - 1) = 8192. The ns figure is the total ms *
  // 1e6 / 20 rounds / 8192 cells.
  const int cells = (g.RowCount() - 1) * (g.ColCount() - 1);
  std::printf("grid %d x %d, %d image cells, offscreen\n", g.ColCount(), g.RowCount(), cells);
  std::printf("fill every cell        %8.3f ms  (%.0f ns per cell)\n", Ms(fill) / rounds,
              Ms(fill) * 1e6 / rounds / cells);
  std::printf("repaint after the fill %8.3f ms\n", Ms(repaint) / rounds);

  auto t0 = Clock::now();
  for (int r = 1; r < g.RowCount(); ++r) {
    g.UserSelectCell(1, r);
    // Processing messages after every move puts each row's repaint inside the walk's time.
    app.ProcessMessages();
  }
  auto t1 = Clock::now();
  std::printf("walk 512 rows          %8.3f ms  (%.3f ms per row, repaint included)\n", Ms(t1 - t0),
              Ms(t1 - t0) / (g.RowCount() - 1));
  // Runs while the widgetset and QApplication still exist, since both are destroyed only when main
  // returns.
  ResetPlatform();
  return 0;
}
