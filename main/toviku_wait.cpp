// toviku: the unit's state, and the timed wait and event pass that the chip
// primitives call back through MainForm.
#include "main/toviku.h"

namespace toviku {

using namespace platform;

TMainForm* MainForm = nullptr;
PicDevices::DevSpecs CurDev{};
bool DelayDone = false;
std::string ConfFileName;
std::string SavedDlgFileName;
std::string ProjectFileName;
int MainTop = 0, MainLeft = 0;
bool ProgMemViewShown = false, DataMemViewShown = false;
bool Activated = false;
uint16_t ConfigWord = 0;
const char* const BuildStr = "060126";
std::string SettingsRoot = "/home/";
bool Stopped = false;
bool AbortRequested = false;
bool WorkDone = false;
bool SavedDataMemBoxEnabled = false, SavedOscalBoxEnabled = false;
uint16_t IDCode = 0;
std::string HexFileName;
int OperationDepth = 0;

void TMainForm::Delay(int32_t ms) {
  // Interval first, flag next, timer last: an expiry left over from an
  // earlier wait cannot end this one. Waits do not nest: an inner wait
  // restarts the same timer, and its expiry ends the outer wait too.
  // A timer of interval 0 never fires, so the shortest wait is 1 ms.
  DelayTimer->SetInterval(static_cast<unsigned>(ms < 1 ? 1 : ms));
  DelayDone = false;
  DelayTimer->SetEnabled(true);
  // Each pass sleeps in the dispatcher until the next event, the timer's
  // expiry included, so a wait handles every click at once and costs no CPU.
  do {
    Application().WaitAndProcessMessages();
  } while (!DelayDone);
}

void TMainForm::Work() { Application().ProcessMessages(); }

void TMainForm::PausedTurn() { Application().WaitAndProcessMessages(); }

void TMainForm::DelayTimerTimer(TObject*) {
  DelayTimer->SetEnabled(false);  // one expiry per wait
  DelayDone = true;
}

}  // namespace toviku
