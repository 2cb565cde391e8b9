// Message boxes: the typed box with a button set, and the plain box with one OK.
#pragma once

#include <string>

#include "platform/Types.h"

namespace platform {

// mtCustom is the plain box (no symbol; the application's title as caption).
enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// Button sets (bit set); a box shows its buttons in this order.
using TMsgDlgButtons = unsigned;
constexpr TMsgDlgButtons mbOK = 1;
constexpr TMsgDlgButtons mbCancel = 2;
constexpr TMsgDlgButtons mbYes = 4;
constexpr TMsgDlgButtons mbNo = 8;
constexpr TMsgDlgButtons mbAbort = 16;
constexpr TMsgDlgButtons mbRetry = 32;
constexpr TMsgDlgButtons mbIgnore = 64;
constexpr TMsgDlgButtons mbOKCancel = mbOK | mbCancel;
constexpr TMsgDlgButtons mbYesNo = mbYes | mbNo;
constexpr TMsgDlgButtons mbAbortRetryIgnore = mbAbort | mbRetry | mbIgnore;

// The result a button gives (mbOK -> mrOk ...), mrNone for anything else.
TModalResult ResultOfButton(TMsgDlgButtons button);
// Caption of a typed box: "Warning", "Error", "Information", "Confirmation";
// the plain box takes the application's title.
const char* CaptionOfType(TMsgDlgType type);
const char* TypeName(TMsgDlgType type);

// What a widgetset is asked to show.
struct MessageBoxRequest {
  std::string text;  // lines separated by CR or LF
  std::string caption;
  TMsgDlgType type = TMsgDlgType::mtCustom;
  TMsgDlgButtons buttons = mbOK;
  bool isException = false;  // the application's report of an uncaught exception
};

// Shows a typed box; the button pressed (mrYes, mrNo ...) or mrNone when the
// box was closed without one.
TModalResult MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons, int helpCtx = 0);
// Shows the plain box with one OK button.
void ShowMessage(const std::string& text);

}  // namespace platform
